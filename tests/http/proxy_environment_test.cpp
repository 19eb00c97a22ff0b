// The proxy settings read from the environment: which variable serves which
// scheme, the proxy address forms, credentials, and no_proxy's rules.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "http/proxy_environment.h"

namespace vitrix {
namespace {

using Environment = std::map<std::string, std::string>;

std::optional<TNetEnvironmentProxy> Proxy(const std::string& url, const Environment& environment) {
  return ProxyForURL(url, [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

std::string Describe(const std::optional<TNetEnvironmentProxy>& proxy) {
  if (!proxy) return "direct";
  return proxy->server + " " + std::to_string(proxy->port) + " [" + proxy->username + "] [" + proxy->password + "]";
}

TEST(EnvironmentProxy, EachSchemeReadsItsOwnVariableLowerCaseFirst) {
  const Environment both = {{"http_proxy", "http://p1:3128"}, {"https_proxy", "p2:8080"}};
  EXPECT_EQ(Describe(Proxy("http://h/", both)), "p1 3128 [] []");
  EXPECT_EQ(Describe(Proxy("https://h/", both)), "p2 8080 [] []");
  EXPECT_EQ(Describe(Proxy("HTTPS://h/", {{"HTTPS_PROXY", "p3:1"}})), "p3 1 [] []");
  EXPECT_EQ(Describe(Proxy("http://h/", {{"http_proxy", "low:1"}, {"HTTP_PROXY", "up:2"}})), "low 1 [] []");
  EXPECT_EQ(Describe(Proxy("http://h/", {{"http_proxy", ""}, {"HTTP_PROXY", "up:2"}})), "up 2 [] []");
  EXPECT_EQ(Describe(Proxy("https://h/", {{"http_proxy", "p1:1"}})), "direct");
  EXPECT_EQ(Describe(Proxy("ftp://h/", {{"http_proxy", "p1:1"}})), "direct");
  EXPECT_EQ(Describe(Proxy("http://h/", {})), "direct");
}

TEST(EnvironmentProxy, AddressFormsCredentialsAndRefusedProxies) {
  struct Row {
    const char* value;
    const char* expected;
  };
  const Row rows[] = {
      {"proxy.example.org", "proxy.example.org 1080 [] []"},
      {"http://proxy.example.org:3128/", "proxy.example.org 3128 [] []"},
      {"http://user:s%40cret@proxy:3128", "proxy 3128 [user] [s@cret]"},
      {"user@proxy:3128", "proxy 3128 [user] []"},
      {"http://a:b:c@proxy:1", "proxy 1 [a] [b:c]"},
      {"http://[::1]:3128", "::1 3128 [] []"},
      {"  http://p:9  ", "p 9 [] []"},
      {"https://p:443", "direct"},
      {"socks5://p:1080", "direct"},
      {"http://p:99999", "direct"},
      {"http://p:abc", "direct"},
      {"http://:3128", "direct"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Describe(Proxy("http://h/", {{"http_proxy", row.value}})), row.expected) << row.value;
  }
}

TEST(EnvironmentProxy, NoProxyCoversNamesTheirSubdomainsAddressesAndPorts) {
  struct Row {
    const char* no_proxy;
    const char* host;
    int port;
    bool covered;
  };
  const Row rows[] = {
      {"*", "anything", 80, true},
      {"example.org", "example.org", 80, true},
      {"example.org", "www.EXAMPLE.org", 80, true},
      {".example.org", "www.example.org", 80, true},
      {".example.org", "example.org", 80, true},
      {"*.example.org", "a.b.example.org", 80, true},
      {"example.org", "badexample.org", 80, false},
      {"example.org", "example.org.evil", 80, false},
      {"localhost,127.0.0.1", "127.0.0.1", 8080, true},
      {"a.org b.org,, c.org", "x.c.org", 80, true},
      {"example.org:8080", "example.org", 8080, true},
      {"example.org:8080", "example.org", 80, false},
      {"::1", "[::1]", 80, true},
      {"[::1]:8080", "[::1]", 8080, true},
      {"[::1]:8080", "::1", 443, false},
      {"", "example.org", 80, false},
      {"*example.org", "example.org", 80, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(NoProxyCovers(row.no_proxy, row.host, row.port), row.covered)
        << "no_proxy=" << row.no_proxy << " host=" << row.host << ":" << row.port;
  }
  const Environment environment = {{"https_proxy", "p:1"}, {"NO_PROXY", "internal.lan"}};
  EXPECT_EQ(Describe(Proxy("https://img.internal.lan/", environment)), "direct");
  EXPECT_EQ(Describe(Proxy("https://img.example.org/", environment)), "p 1 [] []");
  // The port compared is the URL's, or its scheme's default.
  EXPECT_EQ(Describe(Proxy("https://h/", {{"https_proxy", "p:1"}, {"no_proxy", "h:443"}})), "direct");
  EXPECT_EQ(Describe(Proxy("https://h:8443/", {{"https_proxy", "p:1"}, {"no_proxy", "h:443"}})), "p 1 [] []");
}

}  // namespace
}  // namespace vitrix
