/*
 * Keeps a message's header fields as an ordered list of name/value byte-string pairs. Names must
 * be RFC 7230 tokens, are stored as ASCII and always compare without regard to case. AddField also
 * rejects values with CR, LF or NUL and stores values as UTF-8, while GetFieldValue decodes them
 * back. Every exit records its result through SetLastResult. The fault hooks can make AddField
 * fail before any check, either for every name or for one chosen name.
 */
#include "vuna/net/HttpHeader.h"

#include <algorithm>
#include <cstring>

#include "HttpText.h"
#include "vuna/base/StringUtil.h"
#include "net/HttpSettings.h"

namespace Osp { namespace Net { namespace Http {

namespace {

// Records r as the last result and returns it, so one expression both reports and returns the same
// code.
result Record(result r)
{
    SetLastResult(r);
    return r;
}

// RFC 7230 token characters: a field name made of anything else could end
// the field early or start another one.
bool IsTokenChar(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return true;
    }
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
        return true;
    }
    // The c < 0x80 test keeps the narrowing cast exact. The c != 0 test is needed because strchr
    // also finds the string's terminating zero, which would otherwise let NUL pass as a token
    // character.
    return c < 0x80 && c != 0 && std::strchr("!#$%&'*+-.^_`|~", static_cast<char>(c)) != nullptr;
}

// Narrows a name to ASCII. It fails on an empty name or on the first non-token character: "X-Id"
// gives "X-Id", while "X Id" stops at the space.
bool ToFieldName(const Osp::Base::String& name, std::string& out)
{
    const std::u16string& text = name.ToU16String();
    if (text.empty()) {
        return false;
    }
    out.clear();
    for (char16_t c : text) {
        if (!IsTokenChar(c)) {
            return false;
        }
        out.push_back(static_cast<char>(c));
    }
    return true;
}

}  // namespace

result HttpHeader::AddField(const Osp::Base::String& name, const Osp::Base::String& value)
{
    std::string fieldName;
    const bool validName = ToFieldName(name, fieldName);
    const Osp::Hooks::HttpFaults& faults = DeviceNetwork::Faults();
    // An empty addFieldName makes the fault apply to every name. The match ignores case, so a
    // fault set for "accept" also hits "Accept".
    if (faults.addField != E_SUCCESS && (faults.addFieldName.empty() || EqualsNoCase(faults.addFieldName, fieldName))) {
        return Record(faults.addField);
    }
    if (!validName) {
        return Record(E_INVALID_ARG);
    }
    for (char16_t c : value.ToU16String()) {
        // A line break in a value would let the caller inject fields or a body.
        if (c == u'\r' || c == u'\n' || c == 0) {
            return Record(E_INVALID_ARG);
        }
    }
    // Duplicates are refused without regard to case: adding "accept" after "Accept" gives
    // E_FIELD_ALREADY_EXISTS.
    for (const auto& field : m_fields) {
        if (EqualsNoCase(field.first, fieldName)) {
            return Record(E_FIELD_ALREADY_EXISTS);
        }
    }
    std::string fieldValue;
    const result r = ToUtf8(value, fieldValue);
    if (IsFailed(r)) {
        return Record(E_INVALID_ARG);
    }
    m_fields.emplace_back(std::move(fieldName), std::move(fieldValue));
    return Record(E_SUCCESS);
}

result HttpHeader::GetFieldValue(const Osp::Base::String& name, Osp::Base::String& value) const
{
    std::string fieldName;
    // A name that could never have been stored is reported as absent, not as an invalid argument.
    if (!ToFieldName(name, fieldName)) {
        return Record(E_OBJ_NOT_FOUND);
    }
    for (const auto& field : m_fields) {
        if (EqualsNoCase(field.first, fieldName)) {
            // A server may send bytes that are not UTF-8; they are taken as Latin-1.
            if (IsFailed(Osp::Base::Utility::StringUtil::Utf8ToString(field.second, value))) {
                std::u16string latin1;
                for (char c : field.second) {
                    // Each byte becomes the code point of the same value, so 0xE9 becomes U+00E9.
                    // The unsigned char cast stops sign extension from turning it into U+FFE9.
                    latin1.push_back(static_cast<unsigned char>(c));
                }
                value = Osp::Base::String(latin1);
            }
            return Record(E_SUCCESS);
        }
    }
    return Record(E_OBJ_NOT_FOUND);
}

result HttpHeader::RemoveField(const Osp::Base::String& name)
{
    std::string fieldName;
    if (!ToFieldName(name, fieldName)) {
        return Record(E_OBJ_NOT_FOUND);
    }
    const auto before = m_fields.size();
    m_fields.erase(std::remove_if(m_fields.begin(), m_fields.end(),
                                  [&fieldName](const std::pair<std::string, std::string>& field) {
                                      return EqualsNoCase(field.first, fieldName);
                                  }),
                   m_fields.end());
    // Erase-remove drops every entry that matches. Comparing the sizes tells whether anything
    // went.
    return Record(m_fields.size() == before ? E_OBJ_NOT_FOUND : E_SUCCESS);
}

}}}  // namespace Osp::Net::Http
