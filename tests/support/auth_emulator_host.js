// Serves identity service emulators for a whole test run from one process:
//
//   node auth_emulator_host.js <firebase-tools folder> <project id> <port file>
//
// Building the emulator's request handling (it compiles the service's API description) costs
// about fifteen processor seconds, which every test that signed in used to pay for an emulator
// of its own. Here it is built once. A test asks for an emulator with POST /emulators on the
// port written to <port file> and gets {"port": N}: a listener of its own whose accounts,
// sessions and tokens are kept apart from every other listener's, so each test still starts
// with no accounts and sees only its own. DELETE /emulators/N closes one when its test is done.
// The process exits on SIGTERM, or after half an hour in which nobody asked for an emulator,
// should the run that started it have been killed.
"use strict";

const fs = require("fs");
const http = require("http");
const { AsyncLocalStorage } = require("async_hooks");

const [toolsFolder, projectID, portFile] = process.argv.slice(2);
if (!toolsFolder || !projectID || !portFile) {
    process.stderr.write("usage: auth_emulator_host.js <firebase-tools folder> <project id> <port file>\n");
    process.exit(2);
}
const { createApp } = require(`${toolsFolder}/lib/emulator/auth/server`);

// The emulator keeps each project's state in the map it is given; the listener a request came
// in on chooses which map that is, so one emulator application serves every listener.
const listenerStates = new AsyncLocalStorage();
const stateOfListener = {
    get: (projectId) => listenerStates.getStore().get(projectId),
    set: (projectId, state) => listenerStates.getStore().set(projectId, state),
};

const idleLimitMs = 30 * 60 * 1000;
let idleTimer;
function stillWanted() {
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => process.exit(0), idleLimitMs);
}

function reply(response, status, body) {
    response.writeHead(status, { "Content-Type": "application/json" });
    response.end(JSON.stringify(body));
}

createApp(projectID, undefined, stateOfListener).then((app) => {
    const listeners = new Map();
    const control = http.createServer((request, response) => {
        stillWanted();
        const closing = /^\/emulators\/(\d+)$/.exec(request.url);
        if (request.method === "POST" && request.url === "/emulators") {
            const states = new Map();
            const listener = http.createServer((req, res) => listenerStates.run(states, () => app(req, res)));
            listener.listen(0, "127.0.0.1", () => {
                const port = listener.address().port;
                listeners.set(port, listener);
                reply(response, 200, { port });
            });
        } else if (request.method === "DELETE" && closing && listeners.has(Number(closing[1]))) {
            const port = Number(closing[1]);
            listeners.get(port).close();
            listeners.get(port).closeAllConnections();
            listeners.delete(port);
            reply(response, 200, {});
        } else {
            reply(response, 404, { error: "unknown request" });
        }
    });
    control.listen(0, "127.0.0.1", () => {
        // Written whole under another name first, so a reader never sees half a port.
        fs.writeFileSync(`${portFile}.partial`, `${control.address().port}\n`);
        fs.renameSync(`${portFile}.partial`, portFile);
        stillWanted();
    });
});
process.on("SIGTERM", () => process.exit(0));
