#pragma once
// Cross-origin answers for the game's page. A browser lets the page read the server's
// answers only when they name the page's origin ("https://play.example.org") in
// Access-Control-Allow-Origin; the settings list the origins the server consents to
// ("cors_origins"; "*" for any). The HTTPS front adds these headers to every answer and
// answers a browser's preflight (OPTIONS) with them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dg::accountd {

using CorsHeaderList = std::vector<std::pair<std::string, std::string>>;

// The headers for an answer to a request that carried `origin` (the request's Origin
// header; empty for a request that did not come from a page). None when the origin is not
// listed. Vary: Origin is always there, so a cache never hands one origin's answer to
// another.
CorsHeaderList CorsHeaders(const std::vector<std::string>& allowedOrigins, std::string_view origin);

// The same for a preflight, with the methods and headers the page may use and how long the
// browser may remember the consent.
CorsHeaderList CorsPreflightHeaders(const std::vector<std::string>& allowedOrigins, std::string_view origin);

}  // namespace dg::accountd
