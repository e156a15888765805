export { App } from './App';
export { CategorySidebar, type CategorySidebarProps } from './CategorySidebar';
export { SoundGrid, type SoundGridProps } from './SoundGrid';
export { MixerPanel, type MixerPanelProps } from './MixerPanel';
export { SoundLibraryBanner, type SoundLibraryBannerProps } from './SoundLibraryBanner';
export { categoryIcon } from './categoryIcon';
export { CrossIcon } from './CrossIcon';
