import { describe, expect, it } from 'vitest';
import { CATEGORY_LABELS, CATEGORY_ORDER, SOUNDS, groupByCategory, type SoundDefinition, type SoundSource } from '../../src/catalogue';

// The whole catalogue in order: id, name, category, the recording's path or the complete
// synthesised source, default volume.
const CATALOGUE: [string, string, string, string | SoundSource, number][] = [
  ['nature_river', '溪流', 'Nature', '/sounds/nature/river.mp3', 0.18],
  ['nature_waves', '海浪', 'Nature', '/sounds/nature/waves.mp3', 0.22],
  ['nature_fireplace', '篝火', 'Nature', '/sounds/nature/campfire.mp3', 0.18],
  ['nature_wind', '微风', 'Nature', '/sounds/nature/wind.mp3', 0.22],
  ['nature_howling_wind', '呼啸的风', 'Nature', '/sounds/nature/howling-wind.mp3', 0.2],
  ['nature_wind_in_trees', '林间风声', 'Nature', '/sounds/nature/wind-in-trees.mp3', 0.2],
  ['nature_droplets', '水滴', 'Nature', '/sounds/nature/droplets.mp3', 0.16],
  ['nature_jungle', '丛林', 'Nature', '/sounds/nature/jungle.mp3', 0.16],
  ['nature_waterfall', '瀑布', 'Nature', '/sounds/nature/waterfall.mp3', 0.18],
  ['nature_walk_on_gravel', '踩碎石', 'Nature', '/sounds/nature/walk-on-gravel.mp3', 0.14],
  ['nature_walk_on_leaves', '踩落叶', 'Nature', '/sounds/nature/walk-on-leaves.mp3', 0.14],
  ['nature_walk_in_snow', '踩雪', 'Nature', '/sounds/nature/walk-in-snow.mp3', 0.14],
  ['nature_rain_light', '小雨', 'Rain', '/sounds/rain/light-rain.mp3', 0.26],
  ['nature_rain_heavy', '大雨', 'Rain', '/sounds/rain/heavy-rain.mp3', 0.22],
  ['nature_thunder', '雷声', 'Rain', '/sounds/rain/thunder.mp3', 0.14],
  ['rain_on_window', '雨打窗户', 'Rain', '/sounds/rain/rain-on-window.mp3', 0.22],
  ['rain_on_car_roof', '雨打车顶', 'Rain', '/sounds/rain/rain-on-car-roof.mp3', 0.22],
  ['rain_on_umbrella', '雨打伞面', 'Rain', '/sounds/rain/rain-on-umbrella.mp3', 0.22],
  ['rain_on_leaves', '雨打树叶', 'Rain', '/sounds/rain/rain-on-leaves.mp3', 0.22],
  ['rain_on_tent', '雨打帐篷', 'Rain', '/sounds/rain/rain-on-tent.mp3', 0.22],
  ['animals_birds', '鸟鸣', 'Animals', '/sounds/animals/birds.mp3', 0.16],
  ['animals_seagulls', '海鸥', 'Animals', '/sounds/animals/seagulls.mp3', 0.16],
  ['animals_crickets', '蟋蟀', 'Animals', '/sounds/animals/crickets.mp3', 0.14],
  ['animals_wolf', '狼嚎', 'Animals', '/sounds/animals/wolf.mp3', 0.12],
  ['animals_owl', '猫头鹰', 'Animals', '/sounds/animals/owl.mp3', 0.12],
  ['animals_frog', '青蛙', 'Animals', '/sounds/animals/frog.mp3', 0.14],
  ['animals_beehive', '蜂巢', 'Animals', '/sounds/animals/beehive.mp3', 0.16],
  ['animals_cat_purring', '猫咪呼噜', 'Animals', '/sounds/animals/cat-purring.mp3', 0.14],
  ['animals_chickens', '鸡群', 'Animals', '/sounds/animals/chickens.mp3', 0.14],
  ['animals_cows', '牛群', 'Animals', '/sounds/animals/cows.mp3', 0.14],
  ['animals_crows', '乌鸦', 'Animals', '/sounds/animals/crows.mp3', 0.12],
  ['animals_dog_barking', '狗叫', 'Animals', '/sounds/animals/dog-barking.mp3', 0.12],
  ['animals_horse_gallop', '马蹄声', 'Animals', '/sounds/animals/horse-gallop.mp3', 0.14],
  ['animals_sheep', '羊群', 'Animals', '/sounds/animals/sheep.mp3', 0.14],
  ['animals_whale', '鲸鸣', 'Animals', '/sounds/animals/whale.mp3', 0.12],
  ['animals_woodpecker', '啄木鸟', 'Animals', '/sounds/animals/woodpecker.mp3', 0.14],
  ['urban_highway', '高速公路', 'Urban', '/sounds/urban/highway.mp3', 0.16],
  ['urban_road', '公路', 'Urban', '/sounds/urban/road.mp3', 0.16],
  ['urban_ambulance_siren', '救护车警笛', 'Urban', '/sounds/urban/ambulance-siren.mp3', 0.12],
  ['urban_busy_street', '繁忙街道', 'Urban', '/sounds/urban/busy-street.mp3', 0.14],
  ['urban_crowd', '人群', 'Urban', '/sounds/urban/crowd.mp3', 0.14],
  ['urban_traffic', '车流', 'Urban', '/sounds/urban/traffic.mp3', 0.18],
  ['urban_fireworks', '烟花', 'Urban', '/sounds/urban/fireworks.mp3', 0.12],
  ['urban_cafe', '咖啡馆', 'Places', '/sounds/places/cafe.mp3', 0.2],
  ['places_airport', '机场', 'Places', '/sounds/places/airport.mp3', 0.14],
  ['places_church', '教堂', 'Places', '/sounds/places/church.mp3', 0.14],
  ['places_temple', '寺庙', 'Places', '/sounds/places/temple.mp3', 0.14],
  ['places_construction_site', '施工现场', 'Places', '/sounds/places/construction-site.mp3', 0.12],
  ['places_underwater', '水下', 'Places', '/sounds/places/underwater.mp3', 0.16],
  ['places_carousel', '旋转木马', 'Places', '/sounds/places/carousel.mp3', 0.14],
  ['places_laboratory', '实验室', 'Places', '/sounds/places/laboratory.mp3', 0.12],
  ['places_crowded_bar', '拥挤酒吧', 'Places', '/sounds/places/crowded-bar.mp3', 0.14],
  ['places_office', '办公室', 'Places', '/sounds/places/office.mp3', 0.14],
  ['places_night_village', '夜晚村庄', 'Places', '/sounds/places/night-village.mp3', 0.14],
  ['places_supermarket', '超市', 'Places', '/sounds/places/supermarket.mp3', 0.12],
  ['places_library', '图书馆', 'Places', '/sounds/places/library.mp3', 0.12],
  ['places_subway_station', '地铁站', 'Places', '/sounds/places/subway-station.mp3', 0.14],
  ['places_restaurant', '餐厅', 'Places', '/sounds/places/restaurant.mp3', 0.14],
  ['places_laundry_room', '洗衣房', 'Places', '/sounds/places/laundry-room.mp3', 0.12],
  ['transport_train', '火车', 'Transport', '/sounds/transport/train.mp3', 0.14],
  ['transport_inside_train', '火车车厢内', 'Transport', '/sounds/transport/inside-a-train.mp3', 0.14],
  ['transport_airplane', '飞机', 'Transport', '/sounds/transport/airplane.mp3', 0.14],
  ['transport_submarine', '潜艇', 'Transport', '/sounds/transport/submarine.mp3', 0.14],
  ['transport_sailboat', '帆船', 'Transport', '/sounds/transport/sailboat.mp3', 0.14],
  ['transport_rowing_boat', '划艇', 'Transport', '/sounds/transport/rowing-boat.mp3', 0.14],
  ['things_keyboard', '键盘', 'Things', '/sounds/things/keyboard.mp3', 0.14],
  ['things_typewriter', '打字机', 'Things', '/sounds/things/typewriter.mp3', 0.14],
  ['things_paper', '纸张', 'Things', '/sounds/things/paper.mp3', 0.12],
  ['things_clock', '时钟', 'Things', '/sounds/things/clock.mp3', 0.12],
  ['things_wind_chimes', '风铃', 'Things', '/sounds/things/wind-chimes.mp3', 0.12],
  ['things_singing_bowl', '颂钵', 'Things', '/sounds/things/singing-bowl.mp3', 0.12],
  ['things_boiling_water', '烧水', 'Things', '/sounds/things/boiling-water.mp3', 0.14],
  ['things_bubbles', '气泡', 'Things', '/sounds/things/bubbles.mp3', 0.12],
  ['things_ceiling_fan', '吊扇', 'Things', '/sounds/things/ceiling-fan.mp3', 0.14],
  ['things_dryer', '烘干机', 'Things', '/sounds/things/dryer.mp3', 0.14],
  ['things_morse_code', '摩斯电码', 'Things', '/sounds/things/morse-code.mp3', 0.12],
  ['things_slide_projector', '幻灯机', 'Things', '/sounds/things/slide-projector.mp3', 0.12],
  ['things_tuning_radio', '调频收音机', 'Things', '/sounds/things/tuning-radio.mp3', 0.12],
  ['things_vinyl_effect', '黑胶杂音', 'Things', '/sounds/things/vinyl-effect.mp3', 0.12],
  ['things_washing_machine', '洗衣机', 'Things', '/sounds/things/washing-machine.mp3', 0.14],
  ['things_windshield_wipers', '雨刮器', 'Things', '/sounds/things/windshield-wipers.mp3', 0.14],
  ['things_alarm', '闹钟', 'Things', '/sounds/alarm.mp3', 0.12],
  ['noise_white', '白噪声', 'Noise', { kind: 'noise', color: 'white' }, 0.35],
  ['noise_pink', '粉噪声', 'Noise', { kind: 'noise', color: 'pink' }, 0.35],
  ['noise_brown', '棕噪声', 'Noise', { kind: 'noise', color: 'brown' }, 0.35],
  ['tone_432', '纯音 432Hz', 'Tone', { kind: 'oscillator', waveform: 'sine', frequencyHz: 432 }, 0.08],
  ['tone_528', '纯音 528Hz', 'Tone', { kind: 'oscillator', waveform: 'sine', frequencyHz: 528 }, 0.08],
];

describe('the sound catalogue', () => {
  it('holds exactly the catalogue table, in order', () => {
    const rows = SOUNDS.map((s) => [s.id, s.name, s.category, s.source.kind === 'file' ? s.source.path : s.source, s.defaultVolume]);
    expect(rows).toEqual(CATALOGUE);
  });

  it('holds 87 entries with distinct ids, names and file paths', () => {
    expect(SOUNDS).toHaveLength(87);
    expect(new Set(SOUNDS.map((s) => s.id)).size).toBe(87);
    expect(new Set(SOUNDS.map((s) => s.name)).size).toBe(87);
    const paths = SOUNDS.flatMap((s) => (s.source.kind === 'file' ? [s.source.path] : []));
    expect(paths).toHaveLength(82);
    expect(new Set(paths).size).toBe(82);
    for (const path of paths) expect(path).toMatch(/^\/sounds\/((nature|rain|animals|urban|places|transport|things)\/)?[a-z-]+\.mp3$/);
  });

  it('groups into the nine categories in order, by category field and not by id prefix', () => {
    const groups = groupByCategory(SOUNDS);
    // The tenth category holds the user's own sounds, none of the catalogue's.
    expect(groups.map(([key]) => key)).toEqual(CATEGORY_ORDER.filter((key) => key !== 'Mine'));
    expect(groups.map(([, sounds]) => sounds.length)).toEqual([12, 8, 16, 7, 16, 6, 17, 3, 2]);
    const members = new Map(groups.map(([key, sounds]) => [key, sounds.map((s) => s.id)]));
    expect(members.get('Places')![0]).toBe('urban_cafe');
    expect(members.get('Rain')!.slice(0, 3)).toEqual(['nature_rain_light', 'nature_rain_heavy', 'nature_thunder']);
    // Each group keeps catalogue order.
    for (const [, sounds] of groups) {
      const positions = sounds.map((s) => SOUNDS.indexOf(s));
      expect(positions).toEqual([...positions].sort((a, b) => a - b));
    }
    expect(CATEGORY_LABELS).toEqual({
      Nature: '自然',
      Rain: '雨声',
      Animals: '动物',
      Urban: '城市',
      Places: '场所',
      Transport: '交通',
      Things: '物件',
      Noise: '噪声',
      Tone: '音调',
      Mine: '我的声音',
    });
  });

  it('puts unknown categories after the known ones in first-met order, and groups nothing from nothing', () => {
    const extra = (id: string, category: string): SoundDefinition => ({
      id,
      name: id,
      category,
      source: { kind: 'noise', color: 'white' },
      defaultVolume: 0.5,
    });
    const tone = SOUNDS.find((s) => s.id === 'tone_432')!;
    const groups = groupByCategory([extra('a', 'Zeta'), tone, extra('b', 'Alpha'), extra('c', 'Zeta')]);
    expect(groups.map(([key, sounds]) => [key, sounds.map((s) => s.id)])).toEqual([
      ['Tone', ['tone_432']],
      ['Zeta', ['a', 'c']],
      ['Alpha', ['b']],
    ]);
    expect(groupByCategory([])).toEqual([]);
  });

  it('describes the synthesised entries completely and keeps default volumes in range', () => {
    const byId = new Map(SOUNDS.map((s) => [s.id, s]));
    expect(byId.get('noise_pink')!.source).toEqual({ kind: 'noise', color: 'pink' });
    expect(byId.get('tone_528')!.source).toEqual({ kind: 'oscillator', waveform: 'sine', frequencyHz: 528 });
    expect(byId.get('things_alarm')!.source).toEqual({ kind: 'file', path: '/sounds/alarm.mp3' });
    const volumes = SOUNDS.map((s) => s.defaultVolume);
    expect(Math.max(...volumes)).toBe(0.35);
    expect(Math.min(...volumes)).toBe(0.08);
    expect(SOUNDS.filter((s) => s.defaultVolume === 0.35).map((s) => s.id)).toEqual(['noise_white', 'noise_pink', 'noise_brown']);
    expect(SOUNDS.filter((s) => s.defaultVolume === 0.08).map((s) => s.id)).toEqual(['tone_432', 'tone_528']);
    expect(byId.get('nature_river')!.defaultVolume).toBe(0.18);
  });
});
