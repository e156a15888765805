import type { SoundDefinition, SoundSource } from './types';

function recording(id: string, name: string, category: string, path: string, defaultVolume: number): SoundDefinition {
  const source: SoundSource = { kind: 'file', path };
  return { id, name, category, source, defaultVolume };
}

function noise(id: string, name: string, color: 'white' | 'pink' | 'brown'): SoundDefinition {
  return { id, name, category: 'Noise', source: { kind: 'noise', color }, defaultVolume: 0.35 };
}

function tone(id: string, name: string, frequencyHz: number): SoundDefinition {
  return { id, name, category: 'Tone', source: { kind: 'oscillator', waveform: 'sine', frequencyHz }, defaultVolume: 0.08 };
}

/**
 * Every sound the program can play, in catalogue order. Ids are the keys stored in
 * mixes and presets, so they never change even where the prefix no longer matches
 * the category.
 */
export const SOUNDS: readonly SoundDefinition[] = Object.freeze([
  recording('nature_river', '溪流', 'Nature', '/sounds/nature/river.mp3', 0.18),
  recording('nature_waves', '海浪', 'Nature', '/sounds/nature/waves.mp3', 0.22),
  recording('nature_fireplace', '篝火', 'Nature', '/sounds/nature/campfire.mp3', 0.18),
  recording('nature_wind', '微风', 'Nature', '/sounds/nature/wind.mp3', 0.22),
  recording('nature_howling_wind', '呼啸的风', 'Nature', '/sounds/nature/howling-wind.mp3', 0.2),
  recording('nature_wind_in_trees', '林间风声', 'Nature', '/sounds/nature/wind-in-trees.mp3', 0.2),
  recording('nature_droplets', '水滴', 'Nature', '/sounds/nature/droplets.mp3', 0.16),
  recording('nature_jungle', '丛林', 'Nature', '/sounds/nature/jungle.mp3', 0.16),
  recording('nature_waterfall', '瀑布', 'Nature', '/sounds/nature/waterfall.mp3', 0.18),
  recording('nature_walk_on_gravel', '踩碎石', 'Nature', '/sounds/nature/walk-on-gravel.mp3', 0.14),
  recording('nature_walk_on_leaves', '踩落叶', 'Nature', '/sounds/nature/walk-on-leaves.mp3', 0.14),
  recording('nature_walk_in_snow', '踩雪', 'Nature', '/sounds/nature/walk-in-snow.mp3', 0.14),

  recording('nature_rain_light', '小雨', 'Rain', '/sounds/rain/light-rain.mp3', 0.26),
  recording('nature_rain_heavy', '大雨', 'Rain', '/sounds/rain/heavy-rain.mp3', 0.22),
  recording('nature_thunder', '雷声', 'Rain', '/sounds/rain/thunder.mp3', 0.14),
  recording('rain_on_window', '雨打窗户', 'Rain', '/sounds/rain/rain-on-window.mp3', 0.22),
  recording('rain_on_car_roof', '雨打车顶', 'Rain', '/sounds/rain/rain-on-car-roof.mp3', 0.22),
  recording('rain_on_umbrella', '雨打伞面', 'Rain', '/sounds/rain/rain-on-umbrella.mp3', 0.22),
  recording('rain_on_leaves', '雨打树叶', 'Rain', '/sounds/rain/rain-on-leaves.mp3', 0.22),
  recording('rain_on_tent', '雨打帐篷', 'Rain', '/sounds/rain/rain-on-tent.mp3', 0.22),

  recording('animals_birds', '鸟鸣', 'Animals', '/sounds/animals/birds.mp3', 0.16),
  recording('animals_seagulls', '海鸥', 'Animals', '/sounds/animals/seagulls.mp3', 0.16),
  recording('animals_crickets', '蟋蟀', 'Animals', '/sounds/animals/crickets.mp3', 0.14),
  recording('animals_wolf', '狼嚎', 'Animals', '/sounds/animals/wolf.mp3', 0.12),
  recording('animals_owl', '猫头鹰', 'Animals', '/sounds/animals/owl.mp3', 0.12),
  recording('animals_frog', '青蛙', 'Animals', '/sounds/animals/frog.mp3', 0.14),
  recording('animals_beehive', '蜂巢', 'Animals', '/sounds/animals/beehive.mp3', 0.16),
  recording('animals_cat_purring', '猫咪呼噜', 'Animals', '/sounds/animals/cat-purring.mp3', 0.14),
  recording('animals_chickens', '鸡群', 'Animals', '/sounds/animals/chickens.mp3', 0.14),
  recording('animals_cows', '牛群', 'Animals', '/sounds/animals/cows.mp3', 0.14),
  recording('animals_crows', '乌鸦', 'Animals', '/sounds/animals/crows.mp3', 0.12),
  recording('animals_dog_barking', '狗叫', 'Animals', '/sounds/animals/dog-barking.mp3', 0.12),
  recording('animals_horse_gallop', '马蹄声', 'Animals', '/sounds/animals/horse-gallop.mp3', 0.14),
  recording('animals_sheep', '羊群', 'Animals', '/sounds/animals/sheep.mp3', 0.14),
  recording('animals_whale', '鲸鸣', 'Animals', '/sounds/animals/whale.mp3', 0.12),
  recording('animals_woodpecker', '啄木鸟', 'Animals', '/sounds/animals/woodpecker.mp3', 0.14),

  recording('urban_highway', '高速公路', 'Urban', '/sounds/urban/highway.mp3', 0.16),
  recording('urban_road', '公路', 'Urban', '/sounds/urban/road.mp3', 0.16),
  recording('urban_ambulance_siren', '救护车警笛', 'Urban', '/sounds/urban/ambulance-siren.mp3', 0.12),
  recording('urban_busy_street', '繁忙街道', 'Urban', '/sounds/urban/busy-street.mp3', 0.14),
  recording('urban_crowd', '人群', 'Urban', '/sounds/urban/crowd.mp3', 0.14),
  recording('urban_traffic', '车流', 'Urban', '/sounds/urban/traffic.mp3', 0.18),
  recording('urban_fireworks', '烟花', 'Urban', '/sounds/urban/fireworks.mp3', 0.12),

  recording('urban_cafe', '咖啡馆', 'Places', '/sounds/places/cafe.mp3', 0.2),
  recording('places_airport', '机场', 'Places', '/sounds/places/airport.mp3', 0.14),
  recording('places_church', '教堂', 'Places', '/sounds/places/church.mp3', 0.14),
  recording('places_temple', '寺庙', 'Places', '/sounds/places/temple.mp3', 0.14),
  recording('places_construction_site', '施工现场', 'Places', '/sounds/places/construction-site.mp3', 0.12),
  recording('places_underwater', '水下', 'Places', '/sounds/places/underwater.mp3', 0.16),
  recording('places_carousel', '旋转木马', 'Places', '/sounds/places/carousel.mp3', 0.14),
  recording('places_laboratory', '实验室', 'Places', '/sounds/places/laboratory.mp3', 0.12),
  recording('places_crowded_bar', '拥挤酒吧', 'Places', '/sounds/places/crowded-bar.mp3', 0.14),
  recording('places_office', '办公室', 'Places', '/sounds/places/office.mp3', 0.14),
  recording('places_night_village', '夜晚村庄', 'Places', '/sounds/places/night-village.mp3', 0.14),
  recording('places_supermarket', '超市', 'Places', '/sounds/places/supermarket.mp3', 0.12),
  recording('places_library', '图书馆', 'Places', '/sounds/places/library.mp3', 0.12),
  recording('places_subway_station', '地铁站', 'Places', '/sounds/places/subway-station.mp3', 0.14),
  recording('places_restaurant', '餐厅', 'Places', '/sounds/places/restaurant.mp3', 0.14),
  recording('places_laundry_room', '洗衣房', 'Places', '/sounds/places/laundry-room.mp3', 0.12),

  recording('transport_train', '火车', 'Transport', '/sounds/transport/train.mp3', 0.14),
  recording('transport_inside_train', '火车车厢内', 'Transport', '/sounds/transport/inside-a-train.mp3', 0.14),
  recording('transport_airplane', '飞机', 'Transport', '/sounds/transport/airplane.mp3', 0.14),
  recording('transport_submarine', '潜艇', 'Transport', '/sounds/transport/submarine.mp3', 0.14),
  recording('transport_sailboat', '帆船', 'Transport', '/sounds/transport/sailboat.mp3', 0.14),
  recording('transport_rowing_boat', '划艇', 'Transport', '/sounds/transport/rowing-boat.mp3', 0.14),

  recording('things_keyboard', '键盘', 'Things', '/sounds/things/keyboard.mp3', 0.14),
  recording('things_typewriter', '打字机', 'Things', '/sounds/things/typewriter.mp3', 0.14),
  recording('things_paper', '纸张', 'Things', '/sounds/things/paper.mp3', 0.12),
  recording('things_clock', '时钟', 'Things', '/sounds/things/clock.mp3', 0.12),
  recording('things_wind_chimes', '风铃', 'Things', '/sounds/things/wind-chimes.mp3', 0.12),
  recording('things_singing_bowl', '颂钵', 'Things', '/sounds/things/singing-bowl.mp3', 0.12),
  recording('things_boiling_water', '烧水', 'Things', '/sounds/things/boiling-water.mp3', 0.14),
  recording('things_bubbles', '气泡', 'Things', '/sounds/things/bubbles.mp3', 0.12),
  recording('things_ceiling_fan', '吊扇', 'Things', '/sounds/things/ceiling-fan.mp3', 0.14),
  recording('things_dryer', '烘干机', 'Things', '/sounds/things/dryer.mp3', 0.14),
  recording('things_morse_code', '摩斯电码', 'Things', '/sounds/things/morse-code.mp3', 0.12),
  recording('things_slide_projector', '幻灯机', 'Things', '/sounds/things/slide-projector.mp3', 0.12),
  recording('things_tuning_radio', '调频收音机', 'Things', '/sounds/things/tuning-radio.mp3', 0.12),
  recording('things_vinyl_effect', '黑胶杂音', 'Things', '/sounds/things/vinyl-effect.mp3', 0.12),
  recording('things_washing_machine', '洗衣机', 'Things', '/sounds/things/washing-machine.mp3', 0.14),
  recording('things_windshield_wipers', '雨刮器', 'Things', '/sounds/things/windshield-wipers.mp3', 0.14),
  // The one recording kept at the top of the library rather than in its category folder.
  recording('things_alarm', '闹钟', 'Things', '/sounds/alarm.mp3', 0.12),

  noise('noise_white', '白噪声', 'white'),
  noise('noise_pink', '粉噪声', 'pink'),
  noise('noise_brown', '棕噪声', 'brown'),

  tone('tone_432', '纯音 432Hz', 432),
  tone('tone_528', '纯音 528Hz', 528),
]);
