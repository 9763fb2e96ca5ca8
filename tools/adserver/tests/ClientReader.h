#pragma once

// Reads server answers the way the library does: plain text search where the first
// occurrence wins, and a rapidxml tree (default flags) for a Halvex ad's pictures and
// actions. Written independently of the server's writers, from the client's rules.

#include <optional>
#include <string>
#include <vector>

namespace adserver_test {

class ClientReader {
public:
    // Text between the first open marker and the first close marker at or after it.
    static std::string Span(const std::string& text, const std::string& open, const std::string& close);

    // The ad type: text between the first `<ad type="` and the next `">`; nothing without them.
    static std::optional<std::string> AdType(const std::string& answer);
    static std::string PlainField(const std::string& answer, const std::string& name);
    static std::string CdataField(const std::string& answer, const std::string& name);
    // The data of an action: after "<data><![CDATA[" in the span from the action's marker to
    // the next "]]></data>".
    static std::string ActionData(const std::string& answer, const std::string& action);
    static std::optional<std::string> ConfigInterval(const std::string& answer);
    static bool IsHalvexEmpty(const std::string& answer);

    // Tree reads on ad/xhtml/ilapresponse/message. Type digit rule: the first character of a
    // type text longer than one character, 4 for a one-character text.
    struct Tree {
        bool parsed = false;
        bool hasMessage = false;
        std::string imageText[5];  // by type 1..4: the url or data text of the first match
        std::string actions;       // "A , B , " as the library builds it
        std::string storeFrontId;  // message/storefront/storefrontid
    };
    static Tree ReadTree(const std::string& answer);
    static int TypeDigit(const std::string& typeText);

    static std::string Base64Decode(const std::string& text);
};

// Percent-encodes like the library: everything but letters, digits and "-._~".
std::string Encode(const std::string& text);

}  // namespace adserver_test
