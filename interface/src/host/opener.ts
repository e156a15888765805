import { request } from './bridge';

/** Hands an http or https link to the system's default handler. */
export async function openUrl(url: string): Promise<void> {
  await request({ kind: 'facility', op: 'opener.open', args: { url } });
}
