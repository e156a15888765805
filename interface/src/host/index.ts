export { isDesktopHost, hostLanguages } from './bridge';
export { invoke } from './commands';
export { listen, emit, type UnlistenFn } from './events';
export { HostStore } from './store';
export { convertFileSrc, FILE_SCHEME } from './files';
export { openUrl } from './opener';
export * from './trayContract';
