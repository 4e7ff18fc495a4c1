// Renders one HTML document to a transparent PNG with headless Chromium.
//
// Protocol: one JSON request {"html", "width", "height", "scale"} on standard input; one JSON
// reply {"ok": true, "pngBase64"} on standard output and exit status 0; failures are written
// to standard error with a non-zero exit status.
//
// The document is untrusted (project files, pasted or generated HTML): scripts are off, and
// every request other than the document itself and data: URLs is aborted, so nothing on the
// network or the local machine is reached. The browser driver is loaded only from the paths
// in FRAMBOLT_PLAYWRIGHT_ENTRY_CANDIDATES ("::"-separated), and the browser is Debian's
// Chromium; nothing is downloaded.

import { existsSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const CHROMIUM = '/usr/bin/chromium';
const DOCUMENT_URL = 'http://snapshot.frambolt.invalid/document.html';

async function readStandardInput() {
    const chunks = [];
    for await (const chunk of process.stdin) chunks.push(chunk);
    return Buffer.concat(chunks).toString('utf8');
}

async function loadBrowserDriver() {
    const candidates = (process.env.FRAMBOLT_PLAYWRIGHT_ENTRY_CANDIDATES ?? '')
        .split('::')
        .filter((path) => path.length > 0);
    for (const candidate of candidates) {
        if (!existsSync(candidate)) continue;
        const module = await import(pathToFileURL(candidate).href);
        const driver = module.chromium ? module : module.default;
        if (driver?.chromium) return driver.chromium;
    }
    throw new Error('Playwright package not installed');
}

function parsedRequest(text) {
    const request = JSON.parse(text);
    const width = Number(request.width);
    const height = Number(request.height);
    const scale = Number(request.scale);
    if (typeof request.html !== 'string' || !Number.isInteger(width) || !Number.isInteger(height)
        || width < 1 || height < 1 || !(scale >= 1 && scale <= 4)) {
        throw new Error('Invalid render request');
    }
    return { html: request.html, width, height, scale };
}

function writeStandardOutput(text) {
    return new Promise((resolve, reject) => {
        process.stdout.write(text, (error) => (error ? reject(error) : resolve()));
    });
}

async function main() {
    const request = parsedRequest(await readStandardInput());
    const chromium = await loadBrowserDriver();
    const isRoot = typeof process.getuid === 'function' && process.getuid() === 0;
    const browser = await chromium.launch({
        executablePath: CHROMIUM,
        headless: true,
        chromiumSandbox: !isRoot,
        args: [
            '--disable-gpu',
            '--disable-dev-shm-usage',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--dns-prefetch-disable',
            '--no-first-run',
        ],
    });
    try {
        const context = await browser.newContext({
            viewport: { width: request.width, height: request.height },
            deviceScaleFactor: request.scale,
            javaScriptEnabled: false,
            serviceWorkers: 'block',
            acceptDownloads: false,
        });
        await context.route('**/*', (route) => {
            const url = route.request().url();
            if (url === DOCUMENT_URL) {
                return route.fulfill({
                    status: 200,
                    contentType: 'text/html; charset=utf-8',
                    body: request.html,
                });
            }
            if (url.startsWith('data:')) return route.continue();
            return route.abort('blockedbyclient');
        });
        const page = await context.newPage();
        await page.goto(DOCUMENT_URL, { waitUntil: 'load' });
        const png = await page.screenshot({
            type: 'png',
            omitBackground: true,
            clip: { x: 0, y: 0, width: request.width, height: request.height },
        });
        await writeStandardOutput(JSON.stringify({ ok: true, pngBase64: png.toString('base64') }));
    } finally {
        await browser.close();
    }
}

main().catch((error) => {
    process.stderr.write(`${error?.stack ?? error}\n`);
    process.exitCode = 1;
});
