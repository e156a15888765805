// The interface's Chinese texts: the program's first language, as the product names them.
// Every key has its English twin in en.ts; a text with a part that changes is a function.
import { CATEGORY_LABELS } from '../catalogue/categories';

export const zh = {
  appHeading: 'Sonvale 环境音',
  categoryListLabel: '声音分类',
  categoryLabels: CATEGORY_LABELS,

  gridNoneInMix: '未选择声音',
  gridNoneHere: (inMix: number) => `未选择此类声音（混音中共 ${inMix} 个）`,
  gridSomeHere: (inCategory: number, inMix: number) =>
    inMix > inCategory ? `已选择 ${inCategory} 个声音（混音中共 ${inMix} 个）` : `已选择 ${inCategory} 个声音`,

  mixerTitle: '混音台',
  mixerEmpty: '从左侧选择声音以开始混音',
  mixCleared: '已清除混音',
  undo: '撤销',
  play: '播放',
  pause: '暂停',
  playTooltip: (playing: boolean) => `${playing ? '暂停' : '播放'}（空格）`,
  clear: '清除',
  presets: '预设',
  save: '保存',

  masterVolume: '总音量',
  muted: '静音',
  mute: '静音',
  unmute: '取消静音',
  trackVolume: (name: string) => `${name} 音量`,
  remove: '移除',
  removeNamed: (name: string) => `移除 ${name}`,
  variationLabels: { steady: '恒定', swell: '起伏', comeAndGo: '时隐时现' },
  variationTooltip: (round: string) => `变化方式，点击依次切换：${round}`,
  variationButton: (name: string, mode: string) => `${name} ${mode}`,

  noPresets: '暂无预设',
  presetDeleted: (name: string) => `已删除预设 ${name}`,
  undoPresetDelete: (name: string) => `撤销删除预设 ${name}`,
  loadPreset: '加载预设',
  presetSoundCount: (count: number) => `${count} 个声音`,
  presetEmptyTooltip: '预设里已没有声音，无法加载',
  presetNoSounds: '没有声音',
  deletePreset: '删除预设',
  deletePresetNamed: (name: string) => `删除预设 ${name}`,
  trayPresetNoSounds: (name: string) => `${name}（没有声音）`,
  defaultPresetName: (date: Date) => `预设 ${date.toLocaleString('zh-CN')}`,

  savePresetTitle: '保存预设',
  presetNamePlaceholder: '预设名称',
  replacePresetQuestion: (name: string) => `已有名为“${name}”的预设，要替换它吗？`,
  cancel: '取消',
  replace: '替换',

  sleepTimer: '睡眠定时器',
  sleepOff: '未开启',
  sleepRemaining: (label: string) => `剩余 ${label}`,
  sleepStopping: '正在停止...',
  cancelSleepTimer: '取消定时器',
  sleepMinutes: (minutes: number) => `${minutes} 分钟`,
  customMinutesPlaceholder: '自定义分钟',
  customMinutesLabel: '自定义睡眠定时器分钟数，回车或点击开始',
  startSleepTimer: '计时',
  sleepMinutesHint: (max: number) => `请输入 1–${max} 的整数分钟`,

  menu: '菜单',
  menuPlayPause: '播放/暂停',
  menuCloseWindow: '关闭窗口',
  menuQuit: '退出',
  keySpace: '空格',
  languageSystem: '跟随系统语言',
  languageNames: { zh: '中文', en: 'English' },

  libraryMissing: '未检测到音频资源，需要下载后才能播放。',
  downloadLibrary: '下载音频资源',
  retry: '重试',
  installing: '正在安装…',
  received: (size: string) => `已接收 ${size}`,
  hintAfterDownload: (name: string) => `下载完成后即可播放“${name}”`,
  hintNeedsDownload: (name: string) => `下载音频资源后才能播放“${name}”`,
  incompletePack: '声音包不完整，请重试',

  mySoundsNeedDesktop: '添加自己的声音需要桌面版 Sonvale：它把文件复制到自己的数据目录里，浏览器做不到。',
  mySoundsEmpty: '把自己的录音加进来（老房子的风扇、假日的海边），和目录里的声音一起混音。',
  addingSound: '正在添加…',
  addSound: '添加声音…',
  newName: (name: string) => `新名称：${name}`,
  fileMissing: '文件缺失',
  confirmRemoval: '确定移除？',
  rename: '重命名',
  renameNamed: (name: string) => `重命名 ${name}`,
  removalInPresets: (holding: string[], emptied: string[]) =>
    `预设${quoted(holding)}里的它也会去掉${emptied.length === 0 ? '' : `，${quoted(emptied)}将没有声音`}。`,
  alreadyMine: (name: string) => `已在我的声音里：${name}`,
  cannotDecode: (name: string) => `无法解码：${name}`,

  storeUnreadable: (detail: string) => `无法读取已保存的混音和预设，本次的更改不会保存。\n${detail}`,
  storeKeptAside: (file: string) => `无法读取已保存的混音和预设，原文件已保留为 ${file}`,
  gotIt: '知道了',

  announcementJoiner: '，',
  announceMixRestored: '混音已恢复',
  announceAdded: (name: string) => `${name} 已添加`,
  announceRemoved: (name: string) => `${name} 已移除`,
  announceMixCleared: '混音已清除',
  announceMode: (name: string, mode: string) => `${name} ${mode}`,
  announcePresetSaved: (name: string) => `已保存预设 ${name}`,
  announcePresetRestored: (name: string) => `已恢复预设 ${name}`,
  announcePresetDeleted: (name: string) => `已删除预设 ${name}`,
  announcePresetReplaced: (name: string) => `已替换预设 ${name}`,
  announcePresetLoaded: (name: string) => `已加载预设 ${name}`,
  announcePlaying: '正在播放',
  announcePaused: '已暂停',
  announceMuted: '已静音',
  announceUnmuted: '已取消静音',
  announceSleepStarted: (minutes: number) => `睡眠定时器已开启，${minutes} 分钟后停止`,
  announceSleepCancelled: '睡眠定时器已取消',
  announceSleepEnded: '睡眠定时器已结束',
  announceSleepFading: '睡眠定时器时间到，声音渐弱',
  announceSleepLastMinute: '睡眠定时器还剩 1 分钟',
  announceDownloading: '正在下载音频资源',
  announceDownloadFailed: (sentence: string) => `音频资源下载失败：${sentence}`,
  announceDownloaded: '音频资源已下载',
  announceDownloadCancelled: '已取消下载',
};

/** Names in Chinese quotation marks, joined by the enumeration comma. */
function quoted(names: string[]): string {
  return names.map((name) => `“${name}”`).join('、');
}

/** The shape every language's table has. */
export type Texts = typeof zh;
