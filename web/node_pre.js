// Runs before the replay tool's module under node. Node 18 and later have a global fetch,
// which the module would take for the way to load its .wasm; it can't fetch a file path, so
// fetch is hidden here and the module reads the file beside it, as on older nodes.
var fetch = undefined;
