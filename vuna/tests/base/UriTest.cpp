#include "vuna/base/Uri.h"

#include <gtest/gtest.h>

#include <string>

using Osp::Base::String;
using Osp::Base::Utility::Uri;

namespace {

std::string Narrow(const String& text)
{
    return std::string(text.ToU16String().begin(), text.ToU16String().end());
}

struct Accepted {
    const char* text;
    const char* scheme;
    const char* host;
    int port;
    const char* path;
    const char* query;
    const char* fragment;
};

const Accepted ACCEPTED[] = {
    {"http://ads.example.com:8080/q/ad?lat=40.1&lon=-74.0#top", "http", "ads.example.com", 8080, "/q/ad",
     "lat=40.1&lon=-74.0", "top"},
    {"https://user:pa%20ss@127.0.0.1/", "https", "127.0.0.1", -1, "/", "", ""},
    {"http://[::1]:65535/x", "http", "::1", 65535, "/x", "", ""},
    {"http://[2001:db8::7]", "http", "2001:db8::7", -1, "", "", ""},
    {"http://[::ffff:192.0.2.1]/", "http", "::ffff:192.0.2.1", -1, "/", "", ""},
    {"http://[v7.fe:80]/", "http", "v7.fe:80", -1, "/", "", ""},
    {"http://host:0", "http", "host", 0, "", "", ""},
    {"http://host:/", "http", "host", -1, "/", "", ""},
    {"file:///tmp/a", "file", "", -1, "/tmp/a", "", ""},
    {"tel:0123456", "tel", "", -1, "0123456", "", ""},
    {"url:http://x", "url", "", -1, "http://x", "", ""},
    {"mailto:a@b.c", "mailto", "", -1, "a@b.c", "", ""},
    {"svn+ssh.v2-x://h", "svn+ssh.v2-x", "h", -1, "", "", ""},
    {"/relative/path?x=%2F", "", "", -1, "/relative/path", "x=%2F", ""},
    {"./a:b", "", "", -1, "./a:b", "", ""},
    {"?q=a/b?c", "", "", -1, "", "q=a/b?c", ""},
    {"#frag/?:@", "", "", -1, "", "", "frag/?:@"},
    {"", "", "", -1, "", "", ""},
    {"//host.only", "", "host.only", -1, "", "", ""},
    {"http://h/!$&'()*+,;=:@-._~", "http", "h", -1, "/!$&'()*+,;=:@-._~", "", ""},
};

TEST(UriTest, AcceptsGenericSyntax)
{
    for (const Accepted& c : ACCEPTED) {
        Uri uri;
        ASSERT_EQ(E_SUCCESS, uri.SetUri(String(c.text))) << c.text;
        EXPECT_EQ(c.text, Narrow(uri.ToString()));
        EXPECT_EQ(c.scheme, Narrow(uri.GetScheme())) << c.text;
        EXPECT_EQ(c.host, Narrow(uri.GetHost())) << c.text;
        EXPECT_EQ(c.port, uri.GetPort()) << c.text;
        EXPECT_EQ(c.path, Narrow(uri.GetPath())) << c.text;
        EXPECT_EQ(c.query, Narrow(uri.GetQuery())) << c.text;
        EXPECT_EQ(c.fragment, Narrow(uri.GetFragment())) << c.text;
        EXPECT_EQ(c.scheme[0] != '\0', uri.IsAbsolute()) << c.text;
    }
}

TEST(UriTest, RefusesMalformedTextAndKeepsThePreviousValue)
{
    const char16_t* const rejected[] = {
        u"http://a b/",               // blank
        u"http://host/\tx",           // control character
        u"http://host/\x7F",          // DEL
        u"http://h\u00E9/",           // outside ASCII
        u"1http://host",              // scheme must start with a letter
        u"ht_tp://host",              // character not allowed in a scheme
        u":nothing",                  // empty scheme
        u"http://host/%",             // escape cut
        u"http://host/%4",            // escape cut
        u"http://host/%G1",           // not hexadecimal
        u"http://host?a=%zz",         // bad escape in the query
        u"http://host#%",             // bad escape in the fragment
        u"http://host:65536/",        // port too large
        u"http://host:99999999999/",  // port far too large
        u"http://host:8a/",           // port not decimal
        u"http://host:-1/",
        u"http://[::1/",  // unclosed literal
        u"http://[1:2:3:4:5:6:7:8:9]/",
        u"http://[1::2::3]/",
        u"http://[12345::]/",
        u"http://[::1]x/",  // junk after the literal
        u"http://[::1.2.3.256]/",
        u"http://a@b@c/",  // '@' is not a host character
        u"http://ho^st/",
        u"http://host/a\"b",
        u"http://host/{x}",
        u"http://host/a|b",
        u"http://host/a\\b",
        u"http://host/#a#b",  // a second '#'
        u"http://host/[x]",   // brackets only around an address
    };
    Uri uri;
    ASSERT_EQ(E_SUCCESS, uri.SetUri(String(u"http://kept:81/p?q#f")));
    for (const char16_t* text : rejected) {
        EXPECT_EQ(E_INVALID_ARG, uri.SetUri(String(text))) << Narrow(String(text));
        EXPECT_EQ(E_INVALID_ARG, GetLastResult());
        EXPECT_EQ(String(u"http://kept:81/p?q#f"), uri.ToString());
        EXPECT_EQ(String(u"kept"), uri.GetHost());
        EXPECT_EQ(81, uri.GetPort());
        EXPECT_EQ(String(u"/p"), uri.GetPath());
    }
}

TEST(UriTest, NewValueReplacesEveryPart)
{
    Uri uri;
    ASSERT_EQ(E_SUCCESS, uri.SetUri(String(u"http://a:1/p?q#f")));
    ASSERT_EQ(E_SUCCESS, uri.SetUri(String(u"rel")));
    EXPECT_FALSE(uri.IsAbsolute());
    EXPECT_TRUE(uri.GetHost().IsEmpty());
    EXPECT_EQ(-1, uri.GetPort());
    EXPECT_EQ(String(u"rel"), uri.GetPath());
    EXPECT_TRUE(uri.GetQuery().IsEmpty());
    EXPECT_TRUE(uri.GetFragment().IsEmpty());
}

}  // namespace
