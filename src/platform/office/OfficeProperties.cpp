/*
 * Brings a package's two properties parts up to date and supplies the values written there. Each
 * update parses the part, checks that its root is the expected element, sets children under
 * whatever namespace prefixes the part uses, and serializes it again. When parsing or the root
 * check fails, the input comes back unchanged.
 */
#include "OfficeProperties.h"

#include <cstdlib>
#include <pugixml.hpp>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "TextFormat.h"

#ifndef VARDEX_VERSION
// Used when the build sets no version; officeAppVersion makes "00.0000" of it.
#define VARDEX_VERSION "0.0"
#endif

namespace vardex::office {

namespace {

constexpr const char* kCoreNamespace =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr const char* kElementsNamespace = "http://purl.org/dc/elements/1.1/";
constexpr const char* kTermsNamespace = "http://purl.org/dc/terms/";
constexpr const char* kInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Raw format adds no indentation or line breaks of its own.
std::string saved(pugi::xml_document& doc) {
    StringWriter w;
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}

// The prefix (with its colon, "" for the default namespace) under which root knows uri;
// declared as `wanted` when it does not.
std::string prefixFor(pugi::xml_node root, const char* uri, const char* wanted) {
    // With xmlns:cp="URI" on the root the answer is "cp:", and with xmlns="URI" it is "". Only the
    // root's own declarations are looked at.
    for (pugi::xml_attribute a : root.attributes()) {
        const std::string_view name = a.name();
        if (std::string_view(a.value()) != uri)
            continue;
        if (name == "xmlns")
            return "";
        if (name.substr(0, 6) == "xmlns:")
            return std::string(name.substr(6)) + ":";
    }
    // This changes the document: the declaration is written out with the part if the caller saves
    // it.
    root.append_attribute((std::string("xmlns:") + wanted).c_str()) = uri;
    return std::string(wanted) + ":";
}

// The child of root called name, made at the end when there is none.
pugi::xml_node childOf(pugi::xml_node root, const std::string& name) {
    pugi::xml_node c = root.child(name.c_str());
    return c ? c : root.append_child(name.c_str());
}

void setText(pugi::xml_node node, const std::string& text) {
    // All old children go, so the element ends up with exactly one text node.
    while (node.first_child())
        node.remove_child(node.first_child());
    node.append_child(pugi::node_pcdata).set_value(text.c_str());
}

bool parse(pugi::xml_document& doc, const std::string& bytes) {
    // Beyond the defaults, the XML declaration and whitespace-only text are kept, so saving the
    // part again does not lose them. A document without a root element counts as unreadable.
    return doc.load_buffer(bytes.data(), bytes.size(),
                           pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata,
                           pugi::encoding_utf8) &&
           doc.document_element();
}

} // namespace

std::string officeAppVersion() {
    const std::string version = VARDEX_VERSION;
    const std::size_t dot = version.find('.');
    // atoi stops at the first character that is no digit, so "2.3.1" gives 2 and 3, hence
    // "02.0003". Without a dot the minor number is 0.
    const int major = std::atoi(version.c_str());
    const int minor = dot == std::string::npos ? 0 : std::atoi(version.c_str() + dot + 1);
    return strprintf("%02d.%04d", major, minor);
}

std::string officeUserName() {
    // getpwuid_r stores the strings that entry points to in this buffer. If it is too small the
    // call fails and the environment variables are tried instead.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        std::string full = found->pw_gecos ? found->pw_gecos : "";
        // The field may list more after the name, separated by commas: "Lab User,Room 4" gives
        // "Lab User".
        full = full.substr(0, full.find(','));
        if (!full.empty())
            return full;
        if (found->pw_name && *found->pw_name)
            return found->pw_name;
    }
    for (const char* variable : {"USER", "LOGNAME"})
        if (const char* name = std::getenv(variable); name && *name)
            return name;
    return {};
}

std::string w3cdtfTime(std::time_t t) {
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    return strprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                     utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string updatedCoreProperties(const std::string& core, std::time_t t) {
    pugi::xml_document doc;
    if (!parse(doc, core))
        return core;
    pugi::xml_node root = doc.document_element();
    // The check may already have declared a prefix on root, but returning core rather than the
    // parsed document drops that change.
    if (std::string_view(root.name()) != prefixFor(root, kCoreNamespace, "cp") + "coreProperties")
        return core;
    // Prefixes are looked up because a part may bind these namespaces to other names; a fixed
    // "dc:" could then miss the existing element and add a second one.
    const std::string dc = prefixFor(root, kElementsNamespace, "dc");
    const std::string cp = prefixFor(root, kCoreNamespace, "cp");
    const std::string terms = prefixFor(root, kTermsNamespace, "dcterms");
    const std::string xsi = prefixFor(root, kInstanceNamespace, "xsi");
    // With no name known, the creator and last author already in the part stay.
    if (const std::string user = officeUserName(); !user.empty()) {
        setText(childOf(root, dc + "creator"), user);
        setText(childOf(root, cp + "lastModifiedBy"), user);
    }
    const std::string when = w3cdtfTime(t);
    // The created time is overwritten too, not only the modified one.
    for (const char* local : {"created", "modified"}) {
        pugi::xml_node n = childOf(root, terms + local);
        const std::string type = xsi + "type";
        // An existing type attribute is left alone. A new one reads "dcterms:W3CDTF" when that is
        // the prefix in use, since the value itself refers to a declared namespace.
        if (!n.attribute(type.c_str()))
            n.append_attribute(type.c_str()) = (terms + "W3CDTF").c_str();
        setText(n, when);
    }
    return saved(doc);
}

std::string updatedAppProperties(const std::string& app) {
    pugi::xml_document doc;
    if (!parse(doc, app))
        return app;
    pugi::xml_node root = doc.document_element();
    constexpr const char* kExtended =
        "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
    const std::string ep = prefixFor(root, kExtended, "ep");
    // The root's name must carry the prefix bound to this namespace; a "Properties" element from
    // another namespace is left untouched.
    if (std::string_view(root.name()) != ep + "Properties")
        return app;
    setText(childOf(root, ep + "Application"), kOfficeApplication);
    setText(childOf(root, ep + "AppVersion"), officeAppVersion());
    return saved(doc);
}

} // namespace vardex::office
