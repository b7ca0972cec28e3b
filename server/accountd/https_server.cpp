#include "https_server.h"

#include <httplib.h>

#include <chrono>

#include "cors.h"

#include "platform/log/log.h"

namespace dg::accountd {
namespace {

// The query exactly as sent: the target after its first '?'.
std::string_view RawQuery(const httplib::Request& request) {
  const std::string_view target = request.target;
  const size_t question = target.find('?');
  return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

}  // namespace

HttpsServer::HttpsServer(const ServerSettings& settings, AccountService& service)
    : settings_(settings), service_(service) {}

HttpsServer::~HttpsServer() { Stop(); }

bool HttpsServer::Start(std::string* error) {
  server_ = std::make_unique<httplib::SSLServer>(settings_.certPath.c_str(), settings_.keyPath.c_str());
  if (!server_->is_valid()) {
    if (error != nullptr) {
      *error = "cannot load the certificate " + settings_.certPath + " with the key " + settings_.keyPath;
    }
    return false;
  }
  server_->set_tcp_nodelay(true);
  server_->set_read_timeout(std::chrono::seconds(5));
  server_->set_write_timeout(std::chrono::seconds(5));
  server_->set_payload_max_length(16 * 1024);  // the API takes no bodies
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    const ServiceAnswer answer = service_.Handle(request.path, RawQuery(request));
    response.status = answer.httpStatus;
    response.set_content(answer.body, "application/json; charset=utf-8");
    for (const auto& [name, value] : CorsHeaders(settings_.corsOrigins, request.get_header_value("Origin")))
      response.set_header(name, value);
  });
  server_->Options(".*", [this](const httplib::Request& request, httplib::Response& response) {
    response.status = 204;
    for (const auto& [name, value] : CorsPreflightHeaders(settings_.corsOrigins, request.get_header_value("Origin")))
      response.set_header(name, value);
  });
  server_->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    log::Error("accountd: a request failed inside the server");
    response.status = 500;
    response.set_content(R"({"code":1500,"msg":"server error"})", "application/json; charset=utf-8");
  });

  const char* host = "127.0.0.1";
  if (settings_.port == 0) {
    port_ = server_->bind_to_any_port(host);
  } else {
    port_ = server_->bind_to_port(host, settings_.port) ? settings_.port : -1;
  }
  if (port_ <= 0) {
    if (error != nullptr) *error = "cannot listen on " + std::string(host) + ":" + std::to_string(settings_.port);
    return false;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() is only heard once the accept loop runs; requests queue in the backlog meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  log::Info("accountd: serving https://" + std::string(host) + ":" + std::to_string(port_));
  return true;
}

void HttpsServer::Stop() {
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

}  // namespace dg::accountd
