#pragma once
// A parsed URI reference (scheme://authority/path?query#fragment).

#include "vuna/base/String.h"

namespace Osp { namespace Base { namespace Utility {

class Uri : public Object {
public:
    Uri() = default;
    ~Uri() override = default;

    // Parses text. Blanks, control characters, characters outside ASCII, a
    // bad scheme, a malformed percent escape or a bad port give E_INVALID_ARG
    // and leave the previous value in place.
    result SetUri(const String& text);

    // The parts are kept as written, percent escapes included.
    String ToString() const;  // the text last accepted
    String GetScheme() const;
    String GetHost() const;  // an IPv6 address comes without its brackets
    int GetPort() const;     // -1 when none is given
    String GetPath() const;
    String GetQuery() const;
    String GetFragment() const;
    bool IsAbsolute() const;  // has a scheme

private:
    String m_text;
    String m_scheme;
    String m_host;
    int m_port = -1;
    String m_path;
    String m_query;
    String m_fragment;
};

}}}  // namespace Osp::Base::Utility
