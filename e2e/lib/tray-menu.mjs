// The tray as a person uses it: read the menu's labels, choose an entry by its label,
// click the icon. Built on the stand-in desktop tray host of e2e/tools/tray-desktop.mjs.
import { SniDesktop, eventually } from '../tools/tray-desktop.mjs';

export class TrayMenu {
  /** Starts the desktop's tray host; start it before the program so the icon registers at once. */
  static async start() {
    return new TrayMenu(await SniDesktop.start());
  }

  constructor(desktop) {
    this.desktop = desktop;
  }

  /** Waits for the program's icon to appear. */
  async waitForIcon() {
    await this.desktop.waitForItem();
  }

  /** Every entry as {id, label, enabled, checked, depth}, submenus flattened in order. */
  async entries() {
    const out = [];
    const walk = (entries, depth) => {
      for (const entry of entries) {
        if (entry.type === 'separator') continue;
        out.push({ id: entry.id, label: entry.label, enabled: entry.enabled, checked: entry.state === 1, depth });
        if (entry.submenu) walk(entry.children, depth + 1);
      }
    };
    walk(await this.desktop.menu(), 0);
    return out;
  }

  async labels() {
    return (await this.entries()).map((entry) => entry.label);
  }

  /** The labels of the presets submenu ("预设"). */
  async presetLabels() {
    return (await this.entries()).filter((entry) => entry.depth === 1).map((entry) => entry.label);
  }

  /** Waits until an entry reads `label`. */
  async waitForLabel(label, timeout = 10_000) {
    let last;
    try {
      await eventually(async () => (last = await this.labels()).includes(label), { timeout, what: `tray entry "${label}"` });
    } catch (error) {
      throw new Error(`${error.message}; the menu reads ${JSON.stringify(last)}`);
    }
  }

  /** Chooses the entry that reads `label`. */
  async choose(label) {
    const entry = (await this.entries()).find((candidate) => candidate.label === label);
    if (!entry) throw new Error(`no tray entry "${label}" in ${JSON.stringify(await this.labels())}`);
    await this.desktop.click(entry.id);
  }

  /** A left click on the icon. */
  async activate() {
    await this.desktop.call('Activate');
  }

  async stop() {
    await this.desktop.stop();
  }
}
