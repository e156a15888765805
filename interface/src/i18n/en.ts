// The interface's English texts, for everyone whose system prefers another language
// than Chinese: written as the product's own, key for key beside zh.ts.
import type { Texts } from './zh';

const plural = (count: number, one: string, other: string) =>
  `${new Intl.NumberFormat('en').format(count)} ${new Intl.PluralRules('en').select(count) === 'one' ? one : other}`;

export const en: Texts = {
  appHeading: 'Sonvale Ambient Sounds',
  categoryListLabel: 'Sound categories',
  categoryLabels: {
    Nature: 'Nature',
    Rain: 'Rain',
    Animals: 'Animals',
    Urban: 'City',
    Places: 'Places',
    Transport: 'Transport',
    Things: 'Objects',
    Noise: 'Noise',
    Tone: 'Tones',
    Mine: 'My sounds',
  },

  gridNoneInMix: 'No sounds selected',
  gridNoneHere: (inMix) => `None selected here (${plural(inMix, 'sound', 'sounds')} in the mix)`,
  gridSomeHere: (inCategory, inMix) =>
    inMix > inCategory
      ? `${plural(inCategory, 'sound', 'sounds')} selected (${new Intl.NumberFormat('en').format(inMix)} in the mix)`
      : `${plural(inCategory, 'sound', 'sounds')} selected`,

  mixerTitle: 'Mixer',
  mixerEmpty: 'Choose sounds on the left to start a mix',
  mixCleared: 'Mix cleared',
  undo: 'Undo',
  play: 'Play',
  pause: 'Pause',
  playTooltip: (playing) => `${playing ? 'Pause' : 'Play'} (Space)`,
  clear: 'Clear',
  presets: 'Presets',
  save: 'Save',

  masterVolume: 'Master volume',
  muted: 'Muted',
  mute: 'Mute',
  unmute: 'Unmute',
  trackVolume: (name) => `${name} volume`,
  remove: 'Remove',
  removeNamed: (name) => `Remove ${name}`,
  variationLabels: { steady: 'Steady', swell: 'Swell', comeAndGo: 'Come and go' },
  variationTooltip: (round) => `How it varies; each click moves on: ${round}`,
  variationButton: (name, mode) => `${name}: ${mode}`,

  noPresets: 'No presets yet',
  presetDeleted: (name) => `Deleted ${name}`,
  undoPresetDelete: (name) => `Undo deleting preset ${name}`,
  loadPreset: 'Load preset',
  presetSoundCount: (count) => plural(count, 'sound', 'sounds'),
  presetEmptyTooltip: 'This preset has no sounds left to load',
  presetNoSounds: 'No sounds',
  deletePreset: 'Delete preset',
  deletePresetNamed: (name) => `Delete preset ${name}`,
  trayPresetNoSounds: (name) => `${name} (no sounds)`,
  defaultPresetName: (date) =>
    `Preset ${date.toLocaleString('en-GB', { year: 'numeric', month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit', second: '2-digit' })}`,

  savePresetTitle: 'Save preset',
  presetNamePlaceholder: 'Preset name',
  replacePresetQuestion: (name) => `A preset called “${name}” already exists. Replace it?`,
  cancel: 'Cancel',
  replace: 'Replace',

  sleepTimer: 'Sleep timer',
  sleepOff: 'Off',
  sleepRemaining: (label) => `${label} left`,
  sleepStopping: 'Stopping…',
  cancelSleepTimer: 'Cancel timer',
  sleepMinutes: (minutes) => new Intl.NumberFormat('en', { style: 'unit', unit: 'minute' }).format(minutes),
  customMinutesPlaceholder: 'Minutes',
  customMinutesLabel: 'Sleep timer minutes; press Enter or Start',
  startSleepTimer: 'Start',
  sleepMinutesHint: (max) => `Enter whole minutes from 1 to ${new Intl.NumberFormat('en').format(max)}`,

  menu: 'Menu',
  menuPlayPause: 'Play/Pause',
  menuCloseWindow: 'Close window',
  menuQuit: 'Quit',
  keySpace: 'Space',
  languageSystem: 'System language',
  languageNames: { zh: '中文', en: 'English' },

  libraryMissing: 'The sound library is not installed. Download it to play recordings.',
  downloadLibrary: 'Download sounds',
  retry: 'Try again',
  installing: 'Installing…',
  received: (size) => `${size} received`,
  hintAfterDownload: (name) => `“${name}” plays once the download is done`,
  hintNeedsDownload: (name) => `Download the sound library to play “${name}”`,
  incompletePack: 'The sound pack is incomplete. Please try again',

  mySoundsNeedDesktop:
    'Adding your own sounds needs the desktop Sonvale: it copies the files into its own data folder, which a browser cannot do.',
  mySoundsEmpty: 'Bring in your own recordings (the old fan at home, the beach on holiday) and mix them with the catalogue’s sounds.',
  addingSound: 'Adding…',
  addSound: 'Add sounds…',
  newName: (name) => `New name for ${name}`,
  fileMissing: 'File missing',
  confirmRemoval: 'Remove it?',
  rename: 'Rename',
  renameNamed: (name) => `Rename ${name}`,
  removalInPresets: (holding, emptied) =>
    ` It also goes from ${holding.length === 1 ? 'the preset' : 'the presets'} ${listed(holding)}` +
    (emptied.length === 0 ? '.' : `, leaving ${listed(emptied)} with no sounds.`),
  alreadyMine: (name) => `Already in My sounds: ${name}`,
  cannotDecode: (name) => `Cannot be decoded: ${name}`,

  storeUnreadable: (detail) => `Your saved mix and presets could not be read; changes made now will not be saved.\n${detail}`,
  storeKeptAside: (file) => `Your saved mix and presets could not be read; the old file was kept as ${file}`,
  gotIt: 'OK',

  announcementJoiner: '. ',
  announceMixRestored: 'Mix restored',
  announceAdded: (name) => `${name} added`,
  announceRemoved: (name) => `${name} removed`,
  announceMixCleared: 'Mix cleared',
  announceMode: (name, mode) => `${name}: ${mode}`,
  announcePresetSaved: (name) => `Preset ${name} saved`,
  announcePresetRestored: (name) => `Preset ${name} restored`,
  announcePresetDeleted: (name) => `Preset ${name} deleted`,
  announcePresetReplaced: (name) => `Preset ${name} replaced`,
  announcePresetLoaded: (name) => `Preset ${name} loaded`,
  announcePlaying: 'Playing',
  announcePaused: 'Paused',
  announceMuted: 'Muted',
  announceUnmuted: 'Unmuted',
  announceSleepStarted: (minutes) => `Sleep timer on: stops in ${plural(minutes, 'minute', 'minutes')}`,
  announceSleepCancelled: 'Sleep timer cancelled',
  announceSleepEnded: 'Sleep timer ended',
  announceSleepFading: 'Sleep timer up: fading out',
  announceSleepLastMinute: 'Sleep timer: 1 minute left',
  announceDownloading: 'Downloading the sound library',
  announceDownloadFailed: (sentence) => `Sound library download failed: ${sentence}`,
  announceDownloaded: 'Sound library downloaded',
  announceDownloadCancelled: 'Download cancelled',
};

/** Names in quotation marks: “a”, “a” and “b”, “a”, “b” and “c”. */
function listed(names: string[]): string {
  return new Intl.ListFormat('en', { type: 'conjunction' }).format(names.map((name) => `“${name}”`));
}
