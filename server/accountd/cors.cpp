#include "cors.h"

#include <algorithm>

namespace dg::accountd {

CorsHeaderList CorsHeaders(const std::vector<std::string>& allowedOrigins, std::string_view origin) {
  CorsHeaderList headers{{"Vary", "Origin"}};
  if (origin.empty()) return headers;
  const bool listed = std::any_of(allowedOrigins.begin(), allowedOrigins.end(),
                                  [&](const std::string& allowed) { return allowed == "*" || allowed == origin; });
  // The origin itself, never "*": an answer is for the one page that asked.
  if (listed) headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  return headers;
}

CorsHeaderList CorsPreflightHeaders(const std::vector<std::string>& allowedOrigins, std::string_view origin) {
  CorsHeaderList headers = CorsHeaders(allowedOrigins, origin);
  if (headers.size() == 1) return headers;  // not listed: no consent to add to
  headers.emplace_back("Access-Control-Allow-Methods", "GET, OPTIONS");
  headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
  headers.emplace_back("Access-Control-Max-Age", "600");
  return headers;
}

}  // namespace dg::accountd
