/*
 * Drives one mail conversation over a socket that may be wrapped in TLS part-way through. Open
 * must come first: it connects, secures the connection as set and fills the list of login
 * mechanisms that Login then works through; Send carries the envelope and the message. Each
 * command goes out through Write and is answered through ReadReply, both of which log and pass
 * through RawSend and RawRecv, where the choice between plain and TLS is made. Received bytes wait
 * in a shared buffer until a line is complete. Close ends the conversation and leaves the object
 * ready for another Open.
 */
#include "platform/smtp/SmtpClient.h"

#include <algorithm>
#include <cctype>

#include "platform/runtime/text/Unicode.h"
#include "platform/smtp/Base64.h"

namespace smtp {
namespace {

constexpr std::size_t kMaxReplyLine = 4096;
// A reply longer than any server's list of extensions is not SMTP.
constexpr std::size_t kMaxReplyLines = 200;
constexpr std::size_t kMaxReplyBytes = 0x10000;
// What of a long reply goes into the conversation log.
constexpr std::size_t kLoggedReplyLines = 20;
constexpr std::size_t kLoggedLineLength = 512;
constexpr int kQuitReplyTimeoutMs = 5000;
// What stands in the log for a credential.
constexpr std::string_view kMask = "xxxxxx";

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::wstring Widen(std::string_view text) { return rtl::CodePageToWide(text, CP_UTF8); }

// A command argument must not carry a line break or another command.
void CheckArgument(const std::string& text) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
    // refused as control characters.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        throw ESmtpError(L"Invalid address: " + Widen(text));
}

}  // namespace

std::string SmtpReply::Text() const {
    std::string text;
    // The blank depends on the text gathered so far, so empty lines at the start add none.
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

// Works in one pass, with lineStart telling whether the next character begins a line. "a\n.b"
// becomes "a\r\n..b\r\n.\r\n": the lone LF gains a CR, the dot is doubled, the last line is closed
// and the end mark follows.
std::string StuffMessage(const std::string& message) {
    std::string out;
    out.reserve(message.size() + message.size() / 64 + 8);
    bool lineStart = true;
    for (std::size_t i = 0; i < message.size(); ++i) {
        char c = message[i];
        if (lineStart && c == '.') out += '.';
        // Looks at the output, not the input, so the LF of a CR LF pair finds its CR already
        // copied and gets no second one.
        if (c == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        // A CR without LF is written as a full line end. The CR of a pair falls through and is
        // copied as it is.
        if (c == '\r' && (i + 1 >= message.size() || message[i + 1] != '\n')) {
            out += "\r\n";
            lineStart = true;
            continue;
        }
        out += c;
        lineStart = c == '\n';
    }
    // A message that already ends in a line break gets no extra empty line, and an empty message
    // yields just the end mark.
    if (!lineStart) out += "\r\n";
    return out + ".\r\n";
}

SmtpClient::SmtpClient(const SmtpSettings& settings, const TlsContext* tls, SmtpLog& log)
    : settings_(settings), tlsContext_(tls), log_(log) {}

SmtpClient::~SmtpClient() {
    // The channel was built on the socket, so it goes first. No QUIT is sent from here; that is
    // left to Close.
    tls_.reset();
    socket_.Close();
    ForgetSecrets();
}

void SmtpClient::AddSecret(const std::string& secret) {
    // An empty string is found at every position, so Masked would insert the mask without end.
    if (secret.empty()) return;
    secrets_.push_back(secret);
    // The longest first, so that a shorter one inside it does not leave the rest standing.
    std::stable_sort(secrets_.begin(), secrets_.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void SmtpClient::ForgetSecrets() {
    for (std::string& secret : secrets_) std::fill(secret.begin(), secret.end(), '\0');
    secrets_.clear();
}

std::string SmtpClient::Masked(std::string text) const {
    // The search resumes behind the inserted mask. Otherwise a secret such as "x" would be found
    // inside the mask again and again.
    for (const std::string& secret : secrets_)
        for (std::size_t at = 0; (at = text.find(secret, at)) != std::string::npos; at += kMask.size())
            text.replace(at, secret.size(), kMask);
    return text;
}

ESmtpReplyError SmtpClient::ReplyError(const SmtpReply& reply) const {
    return ESmtpReplyError(reply.code, Widen(Masked(reply.Text())));
}

void SmtpClient::RawSend(std::string_view data) {
    if (tls_) {
        tls_->Send(data);
    } else {
        socket_.Send(data);
    }
}

std::size_t SmtpClient::RawRecv(char* buffer, std::size_t size) {
    return tls_ ? tls_->Recv(buffer, size) : socket_.Recv(buffer, size);
}

// The entry is written before the data goes out, so the log also shows a command whose sending
// failed. When logAs is given it replaces the line in the log and the secret flag plays no part.
void SmtpClient::Write(const std::string& line, bool secret, const char* logAs) {
    if (logAs) {
        log_.Sent(logAs);
    } else {
        log_.Sent(line, secret);
    }
    RawSend(line + "\r\n");
}

// Indexes 0 to 19 are logged, index 20 leaves a single notice, and later lines leave nothing.
void SmtpClient::LogReplyLine(const std::string& line, std::size_t index) {
    if (index < kLoggedReplyLines) {
        // A server may echo the login in its reply.
        const std::string shown = Masked(line);
        // Masking comes before the cut: a secret split at the length limit would no longer be
        // recognised and its first part would be logged.
        log_.Recv(shown.size() > kLoggedLineLength ? shown.substr(0, kLoggedLineLength) + " ..." : shown);
    } else if (index == kLoggedReplyLines) {
        log_.Stat(L"The reply goes on; its further lines are not logged.");
    }
}

SmtpReply SmtpClient::ReadReply() {
    try {
        return ReadWholeReply();
    } catch (const ESmtpError&) {
        // The conversation is out of step (cut off, too long, too slow): no QUIT will be heard.
        replyBroken_ = true;
        throw;
    }
}

SmtpReply SmtpClient::ReadWholeReply() {
    // One deadline spans all lines of the reply, and its destructor clears it on return as well as
    // on a throw.
    StepDeadline deadline(socket_);
    SmtpReply reply;
    std::size_t bytes = 0;
    for (;;) {
        std::size_t end;
        // An earlier read may have brought several lines at once, so the socket is read only when
        // the buffer holds no complete line.
        while ((end = buffer_.find('\n')) == std::string::npos) {
            if (buffer_.size() > kMaxReplyLine) throw ESmtpError(L"The server's reply line is too long.");
            char chunk[4096];
            std::size_t n = RawRecv(chunk, sizeof(chunk));
            if (n == 0) throw ESmtpError(L"Connection Closed Gracefully.");
            buffer_.append(chunk, n);
        }
        std::string line = buffer_.substr(0, end);
        // What follows the line stays in the buffer for the next line or the next reply.
        buffer_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        LogReplyLine(line, reply.lines.size());
        // Two bytes are counted for the line end even if the server sent a bare LF.
        bytes += line.size() + 2;
        if (reply.lines.size() >= kMaxReplyLines || bytes > kMaxReplyBytes)
            throw ESmtpError(L"The server's reply is too long.");
        bool wellFormed = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                          std::isdigit(static_cast<unsigned char>(line[1])) &&
                          std::isdigit(static_cast<unsigned char>(line[2])) &&
                          (line.size() == 3 || line[3] == ' ' || line[3] == '-');
        if (!wellFormed) throw ESmtpError(L"Malformed reply from the server: " + Widen(Masked(line)));
        // The check above guarantees three digits, so the conversion cannot throw.
        int code = std::stoi(line.substr(0, 3));
        // All lines of one reply must carry the same code; 0 means that none has been read yet.
        if (reply.code != 0 && code != reply.code)
            throw ESmtpError(L"Malformed reply from the server: " + Widen(Masked(line)));
        reply.code = code;
        // "250-SIZE 1000" stores "SIZE 1000". A bare "250" stores an empty text, so the number of
        // entries still equals the number of lines.
        reply.lines.push_back(line.size() > 4 ? line.substr(4) : std::string());
        // A hyphen after the code announces another line; a blank or nothing marks the last.
        if (line.size() == 3 || line[3] == ' ') return reply;
    }
}

// For steps where any other code is an error. An unexpected code is raised outside ReadReply, so
// replyBroken_ stays false and Close can still say QUIT. Callers that choose their way by the code
// use Write and ReadReply instead.
SmtpReply SmtpClient::Command(const std::string& line, std::initializer_list<int> expected) {
    Write(line);
    SmtpReply reply = ReadReply();
    if (std::find(expected.begin(), expected.end(), reply.code) == expected.end())
        throw ReplyError(reply);
    return reply;
}

void SmtpClient::Open() {
    log_.Stat(L"Connecting to " + settings_.host + L":" + std::to_wstring(settings_.port) + L".");
    socket_.SetReadTimeout(settings_.readTimeoutMs);
    socket_.Connect(settings_.host, settings_.port, settings_.connectTimeoutMs);
    log_.Stat(L"Connected.");
    // With TLS from the start even the greeting arrives encrypted, so the handshake has to come
    // before the first read.
    if (settings_.tls == TlsMode::Implicit) StartTls();
    SmtpReply greeting = ReadReply();
    if (greeting.code != 220) throw ESmtpReplyError(greeting.code, Widen(greeting.Text()));
    Hello();
    if (tls_ || settings_.tls == TlsMode::None) return;
    if (!startTls_) {
        if (settings_.tls == TlsMode::StartTlsRequired)
            throw ESmtpError(L"SSL negotiation failed: the server does not offer STARTTLS.");
        log_.Stat(L"The server offers no STARTTLS; only a login that keeps the password secret is used.");
        return;
    }
    Command("STARTTLS", {220});
    StartTls();
    // What the server announced before the handshake no longer counts. This second EHLO replaces
    // startTls_ and mechanisms_, so Login works from the list received over TLS.
    Hello();
}

void SmtpClient::StartTls() {
    // The constructor accepts a null context, so it is checked here, when TLS is really needed.
    if (!tlsContext_) throw ESmtpError(L"Error creating SSL session.");
    buffer_.clear();  // nothing read before the handshake counts afterwards
    {
        // A server that trickles its handshake gets no more time than for a reply.
        StepDeadline deadline(socket_);
        tls_ = std::make_unique<TlsChannel>(*tlsContext_, socket_, settings_.host);
    }
    log_.Stat(L"TLS established: " + tls_->Description() + L".");
    tls_->Verify();
}

void SmtpClient::Hello() {
    const std::string name = rtl::WideToCodePage(settings_.heloName, CP_UTF8);
    CheckArgument(name);
    // Reset before asking, as Hello can run twice in one connection. After a fallback to HELO both
    // stay empty, and Login then finds no mechanism to try.
    startTls_ = false;
    mechanisms_.clear();
    Write("EHLO " + name);
    SmtpReply reply = ReadReply();
    if (reply.code != 250) {
        Command("HELO " + name, {250});
        return;
    }
    // The first line names the server; extensions start with the second.
    for (std::size_t i = 1; i < reply.lines.size(); ++i) {
        std::string line = Upper(reply.lines[i]);
        if (line == "STARTTLS") startTls_ = true;
        // Both "AUTH PLAIN LOGIN" and "AUTH=PLAIN LOGIN" are accepted; from position 5 on they
        // give "PLAIN" and "LOGIN". Names repeated across such lines do no harm, since SaslOrder
        // takes each mechanism once.
        if (line.rfind("AUTH", 0) == 0 && line.size() > 4 && (line[4] == ' ' || line[4] == '=')) {
            std::size_t pos = 5;
            while (pos < line.size()) {
                std::size_t next = line.find(' ', pos);
                if (next == std::string::npos) next = line.size();
                // Doubled blanks would give empty names, which are skipped.
                if (next > pos) mechanisms_.push_back(line.substr(pos, next - pos));
                pos = next + 1;
            }
        }
    }
}

// Returns false when the server refuses, so that Login can go on to the next mechanism; socket
// errors and malformed replies are thrown and end the login.
bool SmtpClient::TryMechanism(SaslMechanism mechanism, const std::string& user, const std::string& password) {
    const std::string name = SaslName(mechanism);
    const std::string command = "AUTH " + name;
    // The initial response carries the password: only the mechanism's name is logged.
    if (mechanism == SaslMechanism::Plain) {
        const std::string answer = Base64Encode(SaslAnswer(mechanism, 0, "", user, password));
        // The encoded form is remembered too, because a server that quotes the command repeats the
        // base64 text, in which the password itself would not be found.
        AddSecret(answer);
        Write(command + " " + answer, true, command.c_str());
    } else {
        Write(command);
    }
    // PLAIN has already given its answer for step 0 along with the command.
    int step = mechanism == SaslMechanism::Plain ? 1 : 0;
    for (;;) {
        SmtpReply reply = ReadReply();
        if (reply.code == 235) return true;
        if (reply.code != 334) return false;
        std::string challenge;
        // Steps up to 2 are answered, which is enough for the two of LOGIN. The limit keeps a
        // server that goes on sending 334 from holding the client in this loop.
        if (!Base64Decode(reply.Text(), challenge) || step > 2) {
            Write("*");  // ends the exchange
            // This reply has to be read, or it would be taken for the answer to the next AUTH
            // command.
            ReadReply();
            return false;
        }
        const bool isUser = mechanism == SaslMechanism::Login && step == 0;
        const std::string answer = Base64Encode(SaslAnswer(mechanism, step, challenge, user, password));
        AddSecret(answer);
        Write(answer, true, isUser ? "USER xxxxxx" : "PASS xxxxxx");
        ++step;
    }
}

void SmtpClient::Login(const std::string& user, const std::string& password) {
    // True when TLS was wanted but the server did not offer it. With TlsMode::None it is false,
    // and PLAIN and LOGIN stay in the list.
    const bool secretOnly = !tls_ && settings_.tls != TlsMode::None;
    AddSecret(user);
    AddSecret(password);
    for (SaslMechanism m : SaslOrder(mechanisms_, secretOnly))
        if (TryMechanism(m, user, password)) return;
    if (secretOnly && !SaslOrder(mechanisms_, false).empty())
        throw ESmtpError(L"Authentication Failed: without TLS the server offers no login that keeps the password secret.");
    throw ESmtpError(L"Authentication Failed");
}

void SmtpClient::Send(const std::string& sender, const std::vector<std::string>& recipients, const std::string& message,
                      const std::function<bool(const std::string&, const SmtpReply&)>& onRejected,
                      const std::function<void(std::uint64_t)>& onProgress) {
    CheckArgument(sender);
    Command("MAIL FROM:<" + sender + ">", {250});
    for (const std::string& r : recipients) {
        CheckArgument(r);
        Write("RCPT TO:<" + r + ">");
        SmtpReply reply = ReadReply();
        // 251 also means accepted: the server will forward the mail.
        if (reply.code == 250 || reply.code == 251) continue;
        // Without a callback the first refused recipient ends the whole sending.
        if (!onRejected || !onRejected(r, reply)) throw ReplyError(reply);
    }
    Command("DATA", {354});
    const std::string data = StuffMessage(message);
    log_.Sent(data);
    constexpr std::size_t kChunk = 0x8000;
    for (std::size_t pos = 0; pos < data.size(); pos += kChunk) {
        RawSend(std::string_view(data).substr(pos, kChunk));
        // Counts the stuffed data including the end mark, so the total can exceed the message's
        // size. For 70000 bytes the calls report 32768, 65536 and 70000.
        if (onProgress) onProgress(std::min(pos + kChunk, data.size()));
    }
    // The server takes or refuses the message only once it has seen the final dot.
    SmtpReply reply = ReadReply();
    if (reply.code != 250) throw ReplyError(reply);
}

void SmtpClient::Close() {
    if (socket_.Connected() && !replyBroken_) {
        try {
            // The reply to QUIT is a courtesy: after a failure the server may not answer at all.
            socket_.SetReadTimeout(std::min(settings_.readTimeoutMs, kQuitReplyTimeoutMs));
            Write("QUIT");
            ReadReply();
        } catch (const ESmtpError&) {
            // The connection ends either way.
        }
    }
    tls_.reset();
    socket_.Close();
    // Leftover bytes would otherwise be read as the greeting of the next connection.
    buffer_.clear();
    replyBroken_ = false;
    ForgetSecrets();
    log_.Stat(L"Disconnected.");
}

}  // namespace smtp
