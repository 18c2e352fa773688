#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/browser_proxy_settings.hpp"

namespace quenlith {

// The user name and password answered to a proxy's authentication challenge.
struct ProxyCredential {
    std::string username;
    std::string password;
    bool operator==(const ProxyCredential&) const = default;
};

// A usable proxy: what a BrowserProxySettings becomes once it is valid and its password is read.
struct ProxyConfiguration {
    BrowserProxyKind kind = BrowserProxyKind::httpConnect;  // never `system`
    std::string host;                                       // normalised, without IPv6 brackets
    std::uint16_t port = 0;
    std::optional<ProxyCredential> credential;  // when the proxy authenticates

    // The proxy address given to the web engine and to GIO. HTTP CONNECT: "http://host:port" with
    // no credential (one inside an http proxy address breaks plain-http pages; the credential is
    // answered to the proxy's challenge instead). HTTPS CONNECT: "https://user:password@host:port"
    // (GIO makes the TLS connection and the CONNECT itself and reads the credential only from the
    // address). SOCKS5: "socks5://user:password@host:port". User and password are percent-encoded.
    std::string uri() const;
    // What is answered to the proxy's authentication challenge: the credential of an HTTP CONNECT
    // proxy, else nothing.
    std::optional<ProxyCredential> challengeCredential() const;

    bool operator==(const ProxyConfiguration&) const = default;
};

}  // namespace quenlith
