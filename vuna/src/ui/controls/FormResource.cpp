/*
 * Loads a form's layout from an XML file in the app's resource folder, picking the folder by
 * screen profile, and turns it into a FormResource with its controls already built. Load checks
 * the id, ReadResource reads the whole file into a zero-terminated buffer, and the nesting depth
 * is checked before rapidxml parses that buffer in place. Builder then walks the single <form>
 * element and its children recursively, and each element's attributes go through an Attributes
 * reader that logs only the first problem. Any failure returns an error code and leaves the
 * caller's FormResource untouched.
 */
#include "ui/controls/FormResource.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <utility>

#include <rapidxml/rapidxml.hpp>

#include "graphics/TextPainter.h"
#include "vuna/app/AppInfo.h"
#include "vuna/base/Log.h"
#include "vuna/base/StringUtil.h"
#include "vuna/ui/controls/Button.h"
#include "vuna/ui/controls/Label.h"
#include "vuna/ui/controls/Panel.h"
#include "vuna/ui/controls/ScrollPanel.h"
#include "vuna/web/controls/Web.h"
#include "xmlguard/XMLNestingDepth.h"

namespace Osp { namespace Ui { namespace Controls {

using Osp::Base::String;
using Osp::Graphics::Color;
using Osp::Graphics::Rectangle;

namespace {

// A form description is a few kilobytes; anything far larger is not one.
const long MAX_RESOURCE_BYTES = 1024 * 1024;
// Deeper nesting than this is a broken (or hostile) file, not a screen.
const int MAX_DEPTH = 16;
// Bounds accepts x and y in -100000..100000 and width and height in 0..100000.
const int MAX_COORDINATE = 100000;

typedef rapidxml::xml_node<char> Node;
typedef rapidxml::xml_attribute<char> Attribute;

// Deleter for unique_ptr, so the file is closed on every return path below; unique_ptr never calls
// it when fopen returned null.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Returns E_FILE_NOT_FOUND for a missing path or a file that is not a regular file, and
// E_INVALID_DATA for any other open failure or a file over 1 MiB; on success text holds the bytes
// read plus a terminating zero.
result ReadResource(const std::string& path, std::vector<char>& text)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return errno == ENOENT || errno == ENOTDIR ? E_FILE_NOT_FOUND : E_INVALID_DATA;
    }
    struct stat info;
    // fstat runs on the descriptor already opened, so the file that is checked is the one that
    // gets read; directories and devices are reported as not found.
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        return E_FILE_NOT_FOUND;
    }
    if (info.st_size > MAX_RESOURCE_BYTES) {
        return E_INVALID_DATA;
    }
    // Room for the whole file plus the terminator; the cast is sound because the size was just
    // capped at 1 MiB.
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
    const std::size_t got = std::fread(text.data(), 1, static_cast<std::size_t>(info.st_size), file.get());
    // Shrinks to what fread actually returned, in case the file got shorter. For example, a
    // 500-byte file read in full gives size 501 with text[500] = 0.
    text.resize(got + 1);
    text[got] = '\0';  // rapidxml parses a zero-terminated text in place
    return E_SUCCESS;
}

// Reads one element's attributes, refusing names it does not know and values
// that do not parse. The first problem is logged and remembered.
class Attributes {
public:
    // Every attribute name is checked against the known list as soon as the reader is made, so
    // Ok() can already be false before any value is read. Getters look up only the first attribute
    // with a given name.
    Attributes(const Node& node, const std::string& resource, std::initializer_list<const char*> known)
        : m_node(node), m_resource(resource)
    {
        std::set<std::string> names(known.begin(), known.end());
        for (const Attribute* pAttribute = node.first_attribute(); pAttribute != nullptr;
             pAttribute = pAttribute->next_attribute()) {
            if (names.count(pAttribute->name()) == 0) {
                Fail(pAttribute->name(), pAttribute->value(), "is not known");
            }
        }
    }

    bool Ok() const { return m_ok; }
    bool Has(const char* name) const { return m_node.first_attribute(name) != nullptr; }

    // A missing attribute gives an empty String; a value that does not convert is logged with an
    // empty value rather than the raw bytes.
    String Text(const char* name)
    {
        String text;
        if (const Attribute* pAttribute = m_node.first_attribute(name)) {
            if (IsFailed(Osp::Base::Utility::StringUtil::Utf8ToString(std::string(pAttribute->value()), text))) {
                Fail(name, "", "is not UTF-8");
            }
        }
        return text;
    }

    // Accepts an optional '-' and then decimal digits only: no '+', spaces or other characters. A
    // missing attribute returns fallback without failing; a malformed or out-of-range value fails
    // and also returns fallback. For example, "-5" with low -1 fails, and a lone "-" fails because
    // no digits were seen.
    int Integer(const char* name, int fallback, int low, int high)
    {
        const Attribute* pAttribute = m_node.first_attribute(name);
        if (pAttribute == nullptr) {
            return fallback;
        }
        const char* text = pAttribute->value();
        const char* p = text;
        const bool negative = *p == '-';
        if (negative) {
            ++p;
        }
        long value = 0;
        bool digits = false;
        for (; *p >= '0' && *p <= '9'; ++p) {
            digits = true;
            value = value * 10 + (*p - '0');
            // Stops before long can overflow. The break skips ++p, so p still points at a digit
            // and the test below rejects the value. For example, "12345678901" breaks at
            // 1234567890 and fails.
            if (value > 1000000000L) {
                break;
            }
        }
        value = negative ? -value : value;
        if (!digits || *p != '\0' || value < low || value > high) {
            Fail(name, text, "is not a number in range");
            return fallback;
        }
        return static_cast<int>(value);
    }

    // Unlike Integer, a missing attribute is a failure here; the result is 0 in that case, and
    // also when the value is malformed.
    int Required(const char* name, int low, int high)
    {
        if (!Has(name)) {
            Fail(name, "", "is missing");
            return 0;
        }
        return Integer(name, 0, low, high);
    }

    // Only the exact lowercase strings "true" and "false" are accepted.
    bool Boolean(const char* name, bool fallback)
    {
        const Attribute* pAttribute = m_node.first_attribute(name);
        if (pAttribute == nullptr) {
            return fallback;
        }
        if (std::strcmp(pAttribute->value(), "true") == 0) {
            return true;
        }
        if (std::strcmp(pAttribute->value(), "false") == 0) {
            return false;
        }
        Fail(name, pAttribute->value(), "is not true or false");
        return fallback;
    }

    // Accepts '#' followed by 6 or 8 hex digits in either case. An empty value fails because
    // text[0] is the terminator.
    Color Colour(const char* name, const Color& fallback)
    {
        const Attribute* pAttribute = m_node.first_attribute(name);
        if (pAttribute == nullptr) {
            return fallback;
        }
        const char* text = pAttribute->value();
        const std::size_t length = std::strlen(text);
        std::uint32_t value = 0;
        bool hex = text[0] == '#' && (length == 7 || length == 9);
        for (std::size_t i = 1; hex && i < length; ++i) {
            const char c = text[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            hex = digit >= 0;
            // A bad digit shifts in a placeholder 0, but hex is now false, so the loop ends and
            // the value is thrown away.
            value = (value << 4) | static_cast<std::uint32_t>(digit >= 0 ? digit : 0);
        }
        if (!hex) {
            Fail(name, text, "is not a colour (#RRGGBB or #AARRGGBB)");
            return fallback;
        }
        // Six digits get an opaque alpha byte on top: "#336699" gives 0xFF336699. Eight digits are
        // used as written, with alpha first.
        return Color(length == 7 ? (0xFF000000u | value) : value);
    }

    // Missing gives left; only the exact lowercase words are accepted, and anything else fails and
    // falls back to left.
    HorizontalAlignment Alignment(const char* name)
    {
        const Attribute* pAttribute = m_node.first_attribute(name);
        if (pAttribute == nullptr) {
            return ALIGNMENT_LEFT;
        }
        const std::string value = pAttribute->value();
        if (value == "left" || value == "center" || value == "right") {
            return value == "left" ? ALIGNMENT_LEFT : value == "center" ? ALIGNMENT_CENTER : ALIGNMENT_RIGHT;
        }
        Fail(name, pAttribute->value(), "is not left, center or right");
        return ALIGNMENT_LEFT;
    }

    // x and y are optional and default to 0; width and height must be present and non-negative.
    Rectangle Bounds()
    {
        const int x = Integer("x", 0, -MAX_COORDINATE, MAX_COORDINATE);
        const int y = Integer("y", 0, -MAX_COORDINATE, MAX_COORDINATE);
        const int width = Required("width", 0, MAX_COORDINATE);
        const int height = Required("height", 0, MAX_COORDINATE);
        return Rectangle(x, y, width, height);
    }

private:
    // Only the first problem is logged, so one bad element gives one log line; m_ok stays false
    // from then on.
    void Fail(const char* name, const char* value, const char* problem)
    {
        if (m_ok) {
            AppLogException("UI resource %s: attribute %s=\"%s\" of <%s> %s.", m_resource.c_str(), name, value,
                            m_node.name(), problem);
        }
        m_ok = false;
    }

    // Both references point into objects owned by the caller, so an Attributes must not outlive
    // the node or the resource path it was made with.
    const Node& m_node;
    const std::string& m_resource;
    bool m_ok = true;
};

// Recursive-descent reader from XML elements to constructed controls. Each element kind has its
// own Read function, and each returns a result code with the built control in its out parameter.
class Builder {
public:
    explicit Builder(const std::string& resource) : m_resource(resource) {}

    result ReadForm(const Node& form, FormResource& out)
    {
        // Every attribute is read even after one fails, so all values get parsed, but only the
        // first problem is logged. The result is checked once, before any children are read.
        Attributes attributes(form, m_resource,
                              {"title", "softkey0", "softkey0Action", "softkey1", "softkey1Action", "optionkey",
                               "optionkeyAction", "background"});
        out.hasTitle = attributes.Has("title");
        out.title = attributes.Text("title");
        out.softkeyText[0] = attributes.Text("softkey0");
        out.softkeyText[1] = attributes.Text("softkey1");
        out.softkeyAction[0] = attributes.Integer("softkey0Action", -1, -1, 0x7FFFFFFF);
        out.softkeyAction[1] = attributes.Integer("softkey1Action", -1, -1, 0x7FFFFFFF);
        out.hasOptionkey = attributes.Boolean("optionkey", false);
        out.optionkeyAction = attributes.Integer("optionkeyAction", -1, -1, 0x7FFFFFFF);
        // Softkeys are shown if either text is given or optionkey is true. For example, a lone
        // softkey1 still sets hasSoftkeys.
        out.hasSoftkeys = attributes.Has("softkey0") || attributes.Has("softkey1") || out.hasOptionkey;
        out.hasBackground = attributes.Has("background");
        out.background = attributes.Colour("background", Color(255, 255, 255));
        if (!attributes.Ok()) {
            return E_INVALID_DATA;
        }
        return ReadChildren(form, 1, out.controls);
    }

private:
    // The form's direct children are at depth 1 and each panel adds one, so at most 16 levels are
    // accepted. The first failing child ends the loop; controls already built stay owned by the
    // vector.
    result ReadChildren(const Node& parent, int depth, std::vector<std::unique_ptr<Control>>& controls)
    {
        if (depth > MAX_DEPTH) {
            AppLogException("UI resource %s: panels nest deeper than %d.", m_resource.c_str(), MAX_DEPTH);
            return E_INVALID_DATA;
        }
        for (const Node* pNode = parent.first_node(); pNode != nullptr; pNode = pNode->next_sibling()) {
            // Any child that is not an element ends the load, since only controls are allowed
            // inside a form or panel.
            if (pNode->type() != rapidxml::node_element) {
                AppLogException("UI resource %s: <%s> holds text; only controls belong there.", m_resource.c_str(),
                                parent.name());
                return E_INVALID_DATA;
            }
            std::unique_ptr<Control> control;
            const result r = ReadControl(*pNode, depth, control);
            if (IsFailed(r)) {
                return r;
            }
            // If push_back throws bad_alloc, control still owns the new control and frees it; Load
            // catches the exception.
            controls.push_back(std::move(control));
        }
        return E_SUCCESS;
    }

    // The control kind is chosen by the exact, case-sensitive element name.
    result ReadControl(const Node& node, int depth, std::unique_ptr<Control>& out)
    {
        const std::string kind = node.name();
        if (kind == "label") {
            return ReadLabel(node, out);
        }
        if (kind == "button") {
            return ReadButton(node, out);
        }
        if (kind == "panel") {
            return ReadPanel<Panel>(node, depth, out);
        }
        if (kind == "scrollpanel") {
            return ReadPanel<ScrollPanel>(node, depth, out);
        }
        if (kind == "web") {
            return ReadWeb(node, out);
        }
        AppLogException("UI resource %s: <%s> is not a control (label, button, panel, scrollpanel, web).",
                        m_resource.c_str(), kind.c_str());
        return E_INVALID_DATA;
    }

    result ReadLabel(const Node& node, std::unique_ptr<Control>& out)
    {
        Attributes attributes(node, m_resource,
                              {"name", "x", "y", "width", "height", "text", "textSize", "bold", "italic", "align",
                               "color", "background"});
        const Rectangle bounds = attributes.Bounds();
        const String name = attributes.Text("name");
        const String text = attributes.Text("text");
        // textSize must be in 0..1000 and defaults to 0.
        const int textSize = attributes.Integer("textSize", 0, 0, 1000);
        const bool bold = attributes.Boolean("bold", false);
        const bool italic = attributes.Boolean("italic", false);
        const HorizontalAlignment alignment = attributes.Alignment("align");
        const Color color = attributes.Colour("color", Color(0, 0, 0));
        const Color background = attributes.Colour("background", Color(0, 0, 0, 0));
        if (!attributes.Ok()) {
            return E_INVALID_DATA;
        }
        // The two flags map to a single style: bold gives BOLD, otherwise italic gives ITALIC,
        // otherwise NORMAL.
        if (bold && italic) {
            AppLogException("UI resource %s: a label is bold or italic, not both.", m_resource.c_str());
            return E_INVALID_DATA;
        }
        std::unique_ptr<Label> label(new Label());
        const result r = label->Construct(bounds, text);
        if (IsFailed(r)) {
            // Construct's own error code is dropped; the caller sees only E_INVALID_DATA.
            return E_INVALID_DATA;
        }
        label->SetName(name);
        label->SetTextConfig(textSize, bold     ? LABEL_TEXT_STYLE_BOLD
                                       : italic ? LABEL_TEXT_STYLE_ITALIC
                                                : LABEL_TEXT_STYLE_NORMAL);
        label->SetTextHorizontalAlignment(alignment);
        label->SetTextColor(color);
        label->SetBackgroundColor(background);
        out = std::move(label);
        return E_SUCCESS;
    }

    result ReadButton(const Node& node, std::unique_ptr<Control>& out)
    {
        Attributes attributes(node, m_resource, {"name", "x", "y", "width", "height", "text", "actionId"});
        const Rectangle bounds = attributes.Bounds();
        const String name = attributes.Text("name");
        const String text = attributes.Text("text");
        // -1 when absent; otherwise any value from -1 upward that Integer accepts.
        const int actionId = attributes.Integer("actionId", -1, -1, 0x7FFFFFFF);
        if (!attributes.Ok()) {
            return E_INVALID_DATA;
        }
        std::unique_ptr<Button> button(new Button());
        if (IsFailed(button->Construct(bounds, text))) {
            return E_INVALID_DATA;
        }
        button->SetName(name);
        button->SetActionId(actionId);
        out = std::move(button);
        return E_SUCCESS;
    }

    // Shared by Panel and ScrollPanel. All children are built before any is added, so a bad
    // descendant fails the whole panel before it gets any children.
    template <typename PanelKind>
    result ReadPanel(const Node& node, int depth, std::unique_ptr<Control>& out)
    {
        Attributes attributes(node, m_resource, {"name", "x", "y", "width", "height", "background"});
        const Rectangle bounds = attributes.Bounds();
        const String name = attributes.Text("name");
        const Color background = attributes.Colour("background", Color(0, 0, 0, 0));
        if (!attributes.Ok()) {
            return E_INVALID_DATA;
        }
        std::unique_ptr<PanelKind> panel(new PanelKind());
        if (IsFailed(panel->Construct(bounds))) {
            return E_INVALID_DATA;
        }
        panel->SetName(name);
        panel->SetBackgroundColor(background);
        std::vector<std::unique_ptr<Control>> children;
        const result r = ReadChildren(node, depth + 1, children);
        if (IsFailed(r)) {
            return r;
        }
        for (std::unique_ptr<Control>& child : children) {
            // If AddControl fails, the children added so far belong to the panel, and the rest are
            // still owned by the vector; both are freed on return.
            if (IsFailed(panel->AddControl(*child))) {
                return E_INVALID_DATA;
            }
            child.release();  // the panel owns it now
        }
        out = std::move(panel);
        return E_SUCCESS;
    }

    result ReadWeb(const Node& node, std::unique_ptr<Control>& out)
    {
        Attributes attributes(node, m_resource, {"name", "x", "y", "width", "height", "url"});
        const Rectangle bounds = attributes.Bounds();
        const String name = attributes.Text("name");
        const String url = attributes.Text("url");
        if (!attributes.Ok()) {
            return E_INVALID_DATA;
        }
        std::unique_ptr<Osp::Web::Controls::Web> web(new Osp::Web::Controls::Web());
        // The page is loaded only when a url was given, and a failed load fails the whole form.
        if (IsFailed(web->Construct(bounds)) || (!url.IsEmpty() && IsFailed(web->LoadUrl(url)))) {
            return E_INVALID_DATA;
        }
        web->SetName(name);
        out = std::move(web);
        return E_SUCCESS;
    }

    // Refers to the path string in Load; the temporary Builder lives only for the ReadForm call.
    const std::string& m_resource;
};

}  // namespace

// Turns the id into a file path, reads and parses it, and builds the form. The result is moved
// into out only after everything succeeds.
result FormResource::Load(const String& resourceId, ScreenProfile profile, FormResource& out)
{
    const std::string id = Osp::Graphics::TextPainter::ToUtf8(resourceId);
    // Rejecting '/' and NUL keeps the id to a single file name inside the profile folder.
    if (id.empty() || id.find('/') != std::string::npos || id.find('\0') != std::string::npos) {
        AppLogException("\"%s\" cannot name a UI resource.", id.c_str());
        return E_INVALID_ARG;
    }
    std::string dir = Osp::App::AppInfo::GetResourceDir();
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    // Any profile other than low uses the high-resolution folder. For example, profile low and id
    // "Main" give dir + "240x400/Main.xml".
    const std::string path = dir + (profile == SCREEN_PROFILE_LOW ? "240x400" : "480x800") + "/" + id + ".xml";
    // Catches allocation failure anywhere below, including in rapidxml's node pool and in the
    // controls' containers.
    try {
        std::vector<char> text;
        const result read = ReadResource(path, text);
        if (IsFailed(read)) {
            AppLogException("UI resource %s cannot be read.", path.c_str());
            return read;
        }
        // The parser recurses once for every open element: a file nested far
        // deeper than any form would exhaust the stack before MAX_DEPTH is seen.
        const std::size_t nesting = xmlguard::NestingDepth(std::string(text.data()));
        if (nesting == xmlguard::UNREADABLE_DEPTH) {
            AppLogException("UI resource %s is not well-formed XML.", path.c_str());
            return E_INVALID_DATA;
        }
        if (nesting > xmlguard::MAX_NESTING_DEPTH) {
            AppLogException("UI resource %s nests deeper than %zu elements.", path.c_str(),
                            xmlguard::MAX_NESTING_DEPTH);
            return E_INVALID_DATA;
        }
        rapidxml::xml_document<char> document;
        try {
            // Parsing works in place: nodes point into text, so text must outlive document and the
            // Builder walk, as it does in this scope. parse_validate_closing_tags makes a
            // mismatched end tag an error.
            document.parse<rapidxml::parse_default | rapidxml::parse_validate_closing_tags>(text.data());
        } catch (const rapidxml::parse_error& e) {
            AppLogException("UI resource %s is not well-formed XML: %s.", path.c_str(), e.what());
            return E_INVALID_DATA;
        }
        // With parse_default, rapidxml creates no declaration or comment nodes, so an XML header
        // does not count as a sibling of <form>.
        const Node* pForm = document.first_node();
        if (pForm == nullptr || std::strcmp(pForm->name(), "form") != 0 || pForm->next_sibling() != nullptr) {
            AppLogException("UI resource %s must hold exactly one <form>.", path.c_str());
            return E_INVALID_DATA;
        }
        // Built in a local so that a failure leaves out untouched.
        FormResource resource;
        const result r = Builder(path).ReadForm(*pForm, resource);
        if (IsFailed(r)) {
            return r;
        }
        out = std::move(resource);
        return E_SUCCESS;
    } catch (const std::bad_alloc&) {
        AppLogException("No memory to read UI resource %s.", path.c_str());
        return E_OUT_OF_MEMORY;
    }
}

}}}  // namespace Osp::Ui::Controls
