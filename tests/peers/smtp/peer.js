// The SMTP peer of the mail sender's tests: the smtp-server package on 127.0.0.1 with a port
// the system picks. Usage: node peer.js CONFIG.json. It prints "PORT <n>" once listening and
// appends one JSON object per event to the config's journal file; it ends when its standard
// input closes or after the config's time limit.
'use strict';
const fs = require('fs');
const crypto = require('crypto');
const { SMTPServer } = require('smtp-server');

const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const journal = fs.openSync(config.journal, 'a');
function record(event) {
    fs.writeSync(journal, JSON.stringify(Object.assign({ time: Date.now() }, event)) + '\n');
}

const users = config.users || {};
const rejected = new Set((config.rejectRecipients || []).map(a => a.toLowerCase()));

function tlsState(session) {
    const cipher = session.tlsOptions || {};
    return { secure: !!session.secure, version: cipher.version || null, cipher: cipher.name || null };
}

const logger = {
    info() {},
    error() {},
    debug(meta, format, value) {
        if (meta && (meta.tnx === 'command' || meta.tnx === 'send')) {
            record({ event: meta.tnx === 'command' ? 'client' : 'server', cid: meta.cid, line: String(value) });
        }
    },
    warn() {},
    trace() {},
    fatal() {},
    child() { return logger; },
};

const options = {
    secure: !!config.implicitTls,
    hideSTARTTLS: !config.startTls,
    authMethods: config.authMethods || ['PLAIN', 'LOGIN', 'CRAM-MD5'],
    authOptional: true,
    allowInsecureAuth: true,
    logger,
    banner: 'peer ready',
    size: 50 * 1024 * 1024,
    onConnect(session, callback) {
        record({ event: 'connect', cid: session.id });
        callback();
    },
    onAuth(auth, session, callback) {
        const expected = users[auth.username];
        let ok = false;
        if (expected !== undefined) {
            ok = auth.method === 'CRAM-MD5' ? auth.validatePassword(expected) : auth.password === expected;
        }
        record({ event: 'auth', cid: session.id, method: auth.method, user: auth.username, ok,
                 tls: tlsState(session) });
        if (!ok) return callback(new Error('Invalid username or password'));
        callback(null, { user: auth.username });
    },
    onMailFrom(address, session, callback) {
        record({ event: 'mail', cid: session.id, address: address.address, tls: tlsState(session) });
        callback();
    },
    onRcptTo(address, session, callback) {
        const refuse = rejected.has(address.address.toLowerCase());
        record({ event: 'rcpt', cid: session.id, address: address.address, accepted: !refuse });
        if (refuse) {
            const err = new Error(config.rejectText || ('<' + address.address + '>: Recipient address rejected'));
            err.responseCode = 550;
            return callback(err);
        }
        callback();
    },
    onData(stream, session, callback) {
        const chunks = [];
        stream.on('data', c => chunks.push(c));
        stream.on('end', () => {
            const raw = Buffer.concat(chunks);
            const file = config.journal + '.' + crypto.randomBytes(4).toString('hex') + '.eml';
            fs.writeFileSync(file, raw);
            record({ event: 'data', cid: session.id, file, tls: tlsState(session),
                     user: session.user || null, recipients: session.envelope.rcptTo.map(r => r.address) });
            callback(null, 'Queued');
        });
    },
    onClose(session) {
        record({ event: 'close', cid: session.id });
    },
};
if (config.key) {
    options.key = fs.readFileSync(config.key);
    options.cert = fs.readFileSync(config.cert);
    if (config.minVersion) options.minVersion = config.minVersion;
    if (config.maxVersion) options.maxVersion = config.maxVersion;
}

const server = new SMTPServer(options);
server.on('error', err => record({ event: 'error', message: String(err && err.message) }));
server.listen(0, '127.0.0.1', () => {
    process.stdout.write('PORT ' + server.server.address().port + '\n');
});
const stop = () => server.close(() => process.exit(0));
process.stdin.on('end', stop);
process.stdin.resume();
setTimeout(() => process.exit(3), (config.timeLimitSeconds || 240) * 1000).unref();
