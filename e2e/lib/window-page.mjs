// The program's window as a person uses it: finds things by what they show, clicks
// them and types into them through WebDriver's own input (real mouse and key events in
// the web view), and reads back what the window shows.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

const KEYS = { home: '\uE011', end: '\uE010', right: '\uE014', left: '\uE012', enter: '\uE007', control: '\uE009' };

// The element matching a selector whose text is exactly `text` (any when undefined),
// or null. Written as a script for the page.
const FIND = `
  const [selector, text] = args;
  return [...document.querySelectorAll(selector)].find((e) => text === undefined || text === null || e.textContent.trim() === text) ?? null;`;

// What the window shows, read from the page as a person would read the screen.
const READ = `
  const text = (element) => element ? element.textContent.trim() : null;
  const banner = document.querySelector('.assetsBanner');
  const fill = document.querySelector('.assetsBannerProgressFill');
  const failure = banner?.querySelector('.assetsBannerError');
  return {
    categories: [...document.querySelectorAll('.categoryButton')].map((b) => ({ label: text(b), selected: b.getAttribute('aria-selected') === 'true' })),
    heading: text(document.querySelector('.categoryTitleText')),
    cards: [...document.querySelectorAll('.soundCard')].map((c) => ({ name: text(c), active: c.classList.contains('soundCardActive') })),
    banner: banner && {
      text: text(banner.querySelector('.assetsBannerText > div')),
      button: text(banner.querySelector('.assetsBannerButton')),
      buttonEnabled: !banner.querySelector('.assetsBannerButton').disabled,
      progress: [...banner.querySelectorAll('.assetsBannerProgressMeta span')].map(text),
      fillWidth: fill ? fill.style.width : null,
      error: failure ? text(failure.querySelector('.failureSentence')) : null,
      errorDetail: failure ? text(failure.querySelector('.failureDetail')) : null,
    },
    notices: [...document.querySelectorAll('.storageNotice')].map((notice) => ({
      text: text(notice.querySelector('.failureSentence')),
      detail: text(notice.querySelector('.failureDetail')),
      button: text(notice.querySelector('.storageNoticeButton')),
    })),
    tracks: [...document.querySelectorAll('.mixerTrack')].map((row) => ({
      name: text(row.querySelector('.mixerTrackName')),
      volume: text(row.querySelector('.mixerTrackVolume')),
    })),
    playButton: text(document.querySelector('.playButton')),
    presets: [...document.querySelectorAll('.presetRow')].map((row) => ({ name: text(row.querySelector('.presetName')), meta: text(row.querySelector('.presetMeta')) })),
    sleepStatus: text(document.querySelector('.sleepTimerStatus')),
  };`;

export class WindowPage {
  constructor(session) {
    this.session = session;
  }

  /** From now on keeps every text the page's live region says, for `announcements()`. */
  async listenToAnnouncements() {
    await this.session.execute(`
      window.__announced = [];
      const region = document.querySelector('[role="status"][aria-live="polite"]');
      new MutationObserver(() => region.textContent && window.__announced.push(region.textContent)).observe(region, {
        childList: true, characterData: true, subtree: true,
      });
      return true;`);
  }

  /** What the live region said since `listenToAnnouncements()`. */
  announcements() {
    return this.session.execute('return window.__announced.slice();');
  }

  /** Waits until the live region has said something holding `text` (it gathers what follows closely first). */
  async waitForAnnouncement(text, timeout = 5_000) {
    await this.session.waitFor('return window.__announced.some((said) => said.includes(arguments[0]));', { timeout }, text);
  }

  /** Everything the window shows that the journeys look at (see READ). */
  read() {
    return this.session.execute(READ);
  }

  /** Waits until `probe(view)` holds for what the window shows; resolves with that view. */
  async waitFor(probe, { timeout = 10_000, what = 'the window' } = {}) {
    const end = Date.now() + timeout;
    let view;
    for (;;) {
      view = await this.read();
      if (probe(view)) return view;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; the window shows ${JSON.stringify(view)}`);
      await new Promise((ok) => setTimeout(ok, 50));
    }
  }

  async element(selector, text, timeout = 10_000) {
    const end = Date.now() + timeout;
    for (;;) {
      const found = await this.session.execute(FIND, selector, text ?? null);
      if (found) return found[ELEMENT];
      if (Date.now() > end) throw new Error(`nothing matches ${selector}${text === undefined ? '' : ` "${text}"`}`);
      await new Promise((ok) => setTimeout(ok, 50));
    }
  }

  /** Clicks the element matching `selector` whose text is `text`, with a real pointer click. */
  async click(selector, text) {
    const id = await this.element(selector, text);
    await this.session.command('POST', `/element/${id}/click`, {});
  }

  /** Types into an element (WebDriver key codes allowed). */
  async type(selector, keys, text) {
    const id = await this.element(selector, text);
    await this.session.command('POST', `/element/${id}/value`, { text: keys });
  }

  async selectCategory(label) {
    await this.click('.categoryButton', label);
  }

  async clickSound(name) {
    await this.click('.soundCard', name);
  }

  /** Sets a track's slider with the keyboard: Home, then one arrow step per per cent. */
  async setTrackVolume(trackName, percent) {
    await this.type(`input.volumeSlider[aria-label="${trackName} 音量"]`, KEYS.home + KEYS.right.repeat(percent));
  }

  /** Saves the mix as a preset through the dialog, typing its name. */
  async savePreset(name) {
    await this.click('.mixerSectionAction', '保存');
    // Ctrl+A selects the proposed name; the typed one replaces it. (Keys of one call
    // share the held Ctrl, hence two calls.)
    await this.type('.dialogInput', `${KEYS.control}a`);
    await this.type('.dialogInput', name);
    await this.click('.dialogButtonPrimary', '保存');
    await this.waitFor((view) => view.presets.some((preset) => preset.name === name), { what: `preset "${name}"` });
  }
}

export { KEYS };
