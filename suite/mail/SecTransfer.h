#pragma once
// The secure mode of a mail connection; task files store its ordinal (0 to 3).
enum TSecTransfer : int {
    stNone,      // plain connection
    stExplicit,  // STARTTLS when the server offers it
    stRequired,  // STARTTLS, failing when the server does not offer it
    stImplicit,  // TLS from the start of the connection
};
