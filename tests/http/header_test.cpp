// Header lines and the typed header fields of requests and replies, and the
// small readers of a reply's framing.

#include <gtest/gtest.h>

#include "http/authentication.h"
#include "http/header_info.h"
#include "http/header_list.h"
#include "http/http_exceptions.h"
#include "http/http_parse.h"
#include "http/internet_date.h"

namespace vitrix {
namespace {

TEST(HeaderList, ValuesIgnoreCaseJoinContinuationsAndTrim) {
  TNetHeaderList list;
  list.Add("Content-Type:  text/plain ");
  list.Add("X-Long: first");
  list.Add("  second ");
  list.Add("\tthird");
  list.Add("x-long: other");
  EXPECT_EQ(list.Values("content-TYPE"), "text/plain");
  EXPECT_EQ(list.Values("X-Long"), "first second third");
  EXPECT_EQ(list.Extract("X-LONG"), (std::vector<std::string>{"first second third", "other"}));
  EXPECT_EQ(list.Values("Absent"), "");
  EXPECT_EQ(list.Values("second"), "");
}

TEST(HeaderList, SetValueReplacesInPlaceDeletesOnEmptyOrAppends) {
  TNetHeaderList list;
  list.Add("A: 1");
  list.Add("B: 2");
  list.Add(" continued");
  list.Add("C: 3");
  list.SetValue("b", "two");
  EXPECT_EQ(list.Text(), "A: 1\r\nb: two\r\nC: 3\r\n");
  list.SetValue("A", "");
  list.SetValue("D", "4");
  EXPECT_EQ(list.Text(), "b: two\r\nC: 3\r\nD: 4\r\n");
  list.SetValue("Missing", "");
  EXPECT_EQ(list.Count(), 3);
}

TEST(HeaderList, LongLinesFoldAtBlanksOrCommasOutsideQuotes) {
  EXPECT_EQ(TNetHeaderList::FoldLine("X: aaaa, bbbb \"c, d\" eeee", 16),
            (std::vector<std::string>{"X: aaaa, bbbb", " \"c, d\" eeee"}));
  // Commas and blanks inside double quotes are no break points.
  EXPECT_EQ(TNetHeaderList::FoldLine("X: \"a, b, c, d\" e", 12), (std::vector<std::string>{"X:", " \"a, b, c, d\" e"}));
  // No break point before the limit: the line stays whole.
  EXPECT_EQ(TNetHeaderList::FoldLine("X-abcdefghijklmnop", 8), std::vector<std::string>{"X-abcdefghijklmnop"});
  TNetHeaderList list(20);
  list.SetValue("Cookie", "a=1; b=2; c=3; d=4; e=5");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Values("cookie"), "a=1; b=2; c=3; d=4; e=5");
  for (const std::string& line : list.Lines()) EXPECT_LE(line.size(), 20u);
}

TEST(RequestHeaders, FixedOrderOnlySetFieldsAndCustomLinesReplacedInPlace) {
  TNetRequestHeaderInfo request;
  request.SetConnection("keep-alive");
  request.SetContentLength(0);
  request.SetHost("h:81");
  request.SetPragma("no-cache");
  request.CustomHeaders().Add("X-First: 1");
  request.CustomHeaders().Add("User-Agent: old");
  request.CustomHeaders().Add("Content-Type: old");
  request.SetHeaders();
  EXPECT_EQ(request.RawHeaders().Text(),
            "Connection: keep-alive\r\n"
            "Content-Length: 0\r\n"
            "Pragma: no-cache\r\n"
            "X-First: 1\r\n"
            "User-Agent: Mozilla/3.0 (compatible; vitrix)\r\n"
            "Content-Type: text/html\r\n"
            "Host: h:81\r\n"
            "Accept: text/html, */*\r\n");
}

TEST(RequestHeaders, NoLengthWhenAbsentRangeFormsAndDates) {
  TNetRequestHeaderInfo request;
  request.SetHeaders();
  EXPECT_EQ(request.RawHeaders().Values("Content-Length"), "");
  EXPECT_EQ(request.RawHeaders().Values("Range"), "");
  request.SetContentRangeStart(100);
  request.SetHeaders();
  EXPECT_EQ(request.RawHeaders().Values("Range"), "bytes=100-");
  request.SetContentRangeEnd(199);
  request.SetLastModified(EncodeDate(2024, 3, 5) + EncodeTime(7, 8, 9, 0));
  request.SetHeaders();
  EXPECT_EQ(request.RawHeaders().Values("Range"), "bytes=100-199");
  EXPECT_EQ(request.RawHeaders().Values("If-Modified-Since").substr(0, 25), "Tue, 5 Mar 2024 07:08:09 ");
}

TEST(RequestHeaders, BasicAuthenticationComesLastFromUserAndPassword) {
  TNetRequestHeaderInfo request;
  request.SetBasicAuthentication(true);
  request.SetUsername("Aladdin");
  request.SetPassword("open sesame");
  request.SetHeaders();
  const auto& lines = request.RawHeaders().Lines();
  EXPECT_EQ(lines.back(), "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  ASSERT_NE(request.Authentication(), nullptr);
  request.SetAuthentication(FindAuthClass("BASIC")());
  request.SetHeaders();
  EXPECT_EQ(request.RawHeaders().Values("Authorization"), "Basic Og==");
}

TEST(RequestHeaders, ClearGivesTheDefaults) {
  TNetRequestHeaderInfo request;
  request.SetAccept("x");
  request.SetContentType("y");
  request.SetContentLength(5);
  request.SetBasicAuthentication(true);
  request.Clear();
  EXPECT_EQ(request.Accept(), "text/html, */*");
  EXPECT_EQ(request.UserAgent(), "Mozilla/3.0 (compatible; vitrix)");
  EXPECT_EQ(request.ContentType(), "text/html");
  EXPECT_EQ(request.ContentLength(), -1);
  EXPECT_FALSE(request.HasContentLength());
  EXPECT_FALSE(request.BasicAuthentication());
}

TEST(ResponseHeaders, FieldsComeFromTheRawLines) {
  TNetResponseHeaderInfo response;
  for (const char* line : {"Location: /b.php", "Server: test", "Content-Range: bytes 10-19/100",
                           "WWW-Authenticate: Basic realm=\"x\"", "www-authenticate: Digest", "Connection: close",
                           "Content-Length: 12345678901", "Date: Sun, 06 Nov 1994 08:49:37 GMT", "Expires: 60",
                           "Content-Type: text/plain", "Proxy-Connection: keep-alive"}) {
    response.RawHeaders().Add(line);
  }
  response.ProcessHeaders();
  EXPECT_EQ(response.Location(), "/b.php");
  EXPECT_EQ(response.Server(), "test");
  EXPECT_EQ(response.ContentRangeStart(), 10);
  EXPECT_EQ(response.ContentRangeEnd(), 19);
  EXPECT_EQ(response.WWWAuthenticate().Lines(), (std::vector<std::string>{"Basic realm=\"x\"", "Digest"}));
  EXPECT_EQ(response.Connection(), "close");
  EXPECT_EQ(response.ProxyConnection(), "keep-alive");
  EXPECT_EQ(response.ContentLength(), 12345678901);
  EXPECT_EQ(response.Date(), GMTToLocalDateTime("Sun, 06 Nov 1994 08:49:37 GMT"));
  EXPECT_NEAR(response.Expires(), Now() + 60 / kSecondsPerDay, 2 / kSecondsPerDay);
  EXPECT_EQ(response.ContentType(), "text/plain");

  response.RawHeaders().Clear();
  response.RawHeaders().Add("Content-Length: 12abc");
  response.ProcessHeaders();
  EXPECT_EQ(response.ContentLength(), -1);
  EXPECT_FALSE(response.HasContentLength());
  EXPECT_EQ(response.Location(), "");
  EXPECT_EQ(response.WWWAuthenticate().Count(), 0);
  EXPECT_EQ(response.Date(), 0);
}

TEST(HttpParse, ResponseCodes) {
  EXPECT_EQ(ResponseCodeOf("HTTP/1.1 302 Found"), 302);
  EXPECT_EQ(ResponseCodeOf("HTTP/1.0   200"), 200);
  EXPECT_EQ(ResponseCodeOf(""), -1);
  EXPECT_EQ(ResponseCodeOf("HTTP/1.1"), -1);
  EXPECT_EQ(ResponseCodeOf("HTTP/1.1 abc OK"), -1);
  EXPECT_EQ(ResponseCodeOf("HTTP/1.1 99999999999 OK"), -1);
}

TEST(HttpParse, ChunkSizesWithExtensionsBlanksAndFaults) {
  EXPECT_EQ(ChunkSizeOf("1a"), 26);
  EXPECT_EQ(ChunkSizeOf("1A;name=value"), 26);
  EXPECT_EQ(ChunkSizeOf("FF"), 255);
  EXPECT_EQ(ChunkSizeOf("fF"), 255);
  EXPECT_EQ(ChunkSizeOf("ABCDEF"), 0xABCDEF);
  EXPECT_EQ(ChunkSizeOf("1a ; x"), 26);
  EXPECT_EQ(ChunkSizeOf("0"), 0);
  EXPECT_EQ(ChunkSizeOf("000000000000000000010"), 16);
  EXPECT_EQ(ChunkSizeOf(""), std::nullopt);
  EXPECT_EQ(ChunkSizeOf(";x"), std::nullopt);
  EXPECT_EQ(ChunkSizeOf("1g"), std::nullopt);
  EXPECT_EQ(ChunkSizeOf("-1"), std::nullopt);
  EXPECT_EQ(ChunkSizeOf("ffffffffffffffffff"), std::nullopt);
  EXPECT_TRUE(IsChunkedEncoding("Chunked"));
  EXPECT_TRUE(IsChunkedEncoding("gzip, chunked"));
  EXPECT_FALSE(IsChunkedEncoding("identity"));
}

TEST(Authentication, BasicIsRegisteredAndCannotBeRegisteredTwice) {
  EXPECT_TRUE(FindAuthClass("basic"));
  EXPECT_FALSE(FindAuthClass("Digest"));
  try {
    RegisterAuthenticationMethod("BASIC", "TOther", [] { return std::make_unique<TNetBasicAuthentication>(); });
    FAIL() << "registered twice";
  } catch (const ENetAlreadyRegisteredAuthenticationMethod& e) {
    EXPECT_STREQ(e.what(),
                 "Cette m\xE9thode d'authentification est d\xE9j\xE0 recens\xE9"
                 "e avec le nom de classe TNetBasicAuthentication.");
  }
  EXPECT_EQ(EncodeBase64(""), "");
  EXPECT_EQ(EncodeBase64("f"), "Zg==");
  EXPECT_EQ(EncodeBase64("fo"), "Zm8=");
  EXPECT_EQ(EncodeBase64("foo"), "Zm9v");
  EXPECT_EQ(EncodeBase64("\xFF\xFE\xFD\xFC"), "//79/A==");
}

}  // namespace
}  // namespace vitrix
