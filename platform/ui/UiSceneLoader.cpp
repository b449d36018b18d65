/*
 * Turns scene XML into UI objects and templates and adds them to a UiTree. Folder loading calls
 * file loading, which hands the text to LoadSceneText; that parses it with pugixml, lets
 * SceneReader build detached objects, and commits them once the whole document has been read. Each
 * element goes through an Attributes object, which converts values and remembers the names asked
 * for, so leftovers can be refused at the end. Errors inside the reader travel as SceneError and
 * come out as a failed UiStatus. Paths between objects are queued while components are read and
 * checked when the owning object's subtree is complete.
 */
#include "platform/ui/UiSceneLoader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/UiGraphics.h"
#include "platform/ui/UiLayoutComponents.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/UiSelectables.h"
#include "platform/ui/UiTree.h"

namespace gsd {

namespace {

// Thrown inside the reader only; LoadSceneText turns it into a failure.
struct SceneError {
    std::string message;
};

// Where an element is: the source, its line and its element path, for error texts.
class ElementPlace {
public:
    // Keeps a pointer to the source name, not a copy, so that string has to outlive the place.
    // SceneReader passes the string behind its own mSource, which lives as long as the reader and
    // the places it queues.
    ElementPlace(const std::string& source, int line, std::string path)
        : mSource(&source), mLine(line), mPath(std::move(path)) {}

    const std::string& Path() const { return mPath; }
    int Line() const { return mLine; }

    // Builds "source:line: path: what" and throws, so callers need no return after it. A line of 0
    // means the position is unknown, and the ":line" part is then left out.
    [[noreturn]] void Fail(const std::string& what) const {
        std::string message = *mSource;
        if (mLine > 0) message += ":" + std::to_string(mLine);
        throw SceneError{message + ": " + mPath + ": " + what};
    }

private:
    // A pointer, not a reference, so that a place can be assigned: erasing from the vector of
    // Reference entries moves the later ones down by assignment.
    const std::string* mSource;
    int mLine;
    std::string mPath;
};

// The words of a list ("1 2", "1, 2"), handed one at a time to `each`; false once it refuses one.
template <class Each>
bool ForEachWord(std::string_view text, Each each) {
    // Separators may repeat or mix, so "1,,2" and " 1 , 2 " both give the words "1" and "2". Text
    // without a word makes no call and returns true, so a caller that needs words has to count
    // them.
    std::size_t i = 0;
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; };
    while (i < text.size()) {
        while (i < text.size() && separator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !separator(text[i])) ++i;
        // With separators at the end, start and i both reach the end of the text; the test keeps
        // that empty word from being handed on.
        if (i > start && !each(text.substr(start, i - start))) return false;
    }
    return true;
}

// Up to four numbers of one attribute, kept without an allocation.
struct Numbers {
    // The values start as zeros, so a zero here does not tell whether a number was read; count
    // does.
    std::array<float, 4> values{};
    std::size_t count = 0;

    bool empty() const { return count == 0; }
    std::size_t size() const { return count; }
    float operator[](std::size_t i) const { return values[i]; }
};

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    // The whole text has to be the number. from_chars skips no blanks, accepts no leading '+' and
    // ignores the locale; "12px" stops before the 'p' and "3.5" read as int stops at the '.', so
    // both are refused. Empty text and values too large for T come back as errors.
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // from_chars accepts "inf" and "nan" for floating-point types. They are refused here, so range
    // checks made on the result later deal with finite numbers.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Reads one element's attributes; any attribute nobody asked for is an error (Finish).
class Attributes {
public:
    // An element has a handful of attributes: they are compared pairwise, without a set's allocations.
    Attributes(pugi::xml_node node, const ElementPlace& place) : mNode(node), mPlace(place) {
        // pugixml keeps repeated attributes, and a lookup by name finds the first one; without
        // this check a second value would be dropped silently. For the third attribute the inner
        // loop compares against the first and the second.
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            const std::string_view name = attribute.name();
            for (pugi::xml_attribute before = node.first_attribute(); before != attribute;
                 before = before.next_attribute()) {
                if (name == before.name()) mPlace.Fail("attribute \"" + std::string(name) + "\" is given twice");
            }
        }
    }

    // Tells whether the attribute is written at all; name="" counts as present. It does not mark
    // the name as asked for, so an attribute tested here must also be read through one of the
    // methods below, or Finish refuses it.
    bool Has(const char* name) const { return !mNode.attribute(name).empty(); }

    // The lookup that the typed readers build on. It notes the name before looking, so an optional
    // attribute is known to Finish whether or not it is given. The noted view points at the
    // caller's characters, hence names should be string literals; the returned view points into
    // the XML document and lasts as long as that does.
    std::optional<std::string_view> Text(const char* name) {
        if (std::find(mUsed.begin(), mUsed.end(), name) == mUsed.end()) mUsed.push_back(name);
        const pugi::xml_attribute attribute = mNode.attribute(name);
        // empty() is true for a missing attribute, not for an empty value: texture="" returns an
        // empty view, while no texture attribute returns nullopt and lets the caller's fallback
        // apply.
        if (attribute.empty()) return std::nullopt;
        return std::string_view(attribute.value());
    }
    // Refuses a missing attribute but lets an empty value through; a caller that needs content
    // checks it separately, as ReadObject does for the name.
    std::string RequiredText(const char* name) {
        const std::optional<std::string_view> text = Text(name);
        if (!text) mPlace.Fail("missing required attribute \"" + std::string(name) + "\"");
        return std::string(*text);
    }
    // The match is exact, so "True" or "1" is an error and does not fall back; the fallback is for
    // a missing attribute. Bad does not return, which is why no return follows it.
    bool Bool(const char* name, bool fallback) {
        const std::optional<std::string_view> text = Text(name);
        if (!text) return fallback;
        if (*text == "true") return true;
        if (*text == "false") return false;
        Bad(name, *text, "true or false");
    }
    float Number(const char* name, float fallback) {
        const std::optional<std::string_view> text = Text(name);
        if (!text) return fallback;
        const std::optional<float> value = ParseNumber<float>(*text);
        if (!value) Bad(name, *text, "a number");
        return *value;
    }
    int Integer(const char* name, int fallback) {
        const std::optional<std::string_view> text = Text(name);
        if (!text) return fallback;
        const std::optional<int> value = ParseNumber<int>(*text);
        if (!value) Bad(name, *text, "a whole number");
        return *value;
    }
    Vector2 Vector(const char* name, Vector2 fallback) {
        const Numbers values = ReadNumbers(name, 2, 2);
        // An empty result means the attribute is missing, since ReadNumbers fails on any given
        // value that does not hold two numbers.
        return values.empty() ? fallback : Vector2{values[0], values[1]};
    }
    // "all" or "left right top bottom".
    UiPadding Padding(const char* name) {
        // One number or four: "8" gives 8 on all sides, and "1 2 3 4" gives left 1, right 2, top
        // 3, bottom 4. Two or three numbers are refused, and a missing attribute gives a default
        // UiPadding.
        const Numbers v = ReadNumbers(name, 1, 4);
        if (v.empty()) return {};
        if (v.size() == 1) return {v[0], v[0], v[0], v[0]};
        return {v[0], v[1], v[2], v[3]};
    }
    UiColor Color(const char* name, UiColor fallback) {
        const std::optional<std::string_view> text = Text(name);
        if (!text) return fallback;
        const std::optional<UiColor> color = ParseUiColor(*text);
        if (!color) Bad(name, *text, "a colour (#RGB, #RRGGBB, #RRGGBBAA or a colour name)");
        return *color;
    }
    UiAlignment Alignment(const char* name, UiAlignment fallback) {
        const std::optional<std::string_view> text = Text(name);
        if (!text) return fallback;
        const std::optional<UiAlignment> alignment = ParseUiAlignment(*text);
        if (!alignment) Bad(name, *text, "UpperLeft, UpperCenter, ..., LowerRight");
        return *alignment;
    }
    // Maps a word to an enum value by its position in names, so the array must list the
    // enumerators in declaration order, starting from 0 and without gaps. In kContentTypes
    // "Password" is at index 4, which casts to ContentType::Password.
    template <class Enum, std::size_t N>
    Enum Choice(const char* name, Enum fallback, const std::array<std::string_view, N>& names) {
        const std::optional<std::string_view> text = Text(name);
        if (!text) return fallback;
        const auto it = std::find(names.begin(), names.end(), *text);
        if (it == names.end()) Bad(name, *text, "one of " + Joined(names));
        return static_cast<Enum>(it - names.begin());
    }

    // A value that parsed but is out of range.
    void Require(bool condition, const char* name, const std::string& rule) const {
        // Tests whatever the caller read, fallback included, without asking whether the attribute
        // was given. Callers may already have stored the value in a component; that does no harm
        // because the failure discards the detached object.
        if (!condition) mPlace.Fail("attribute \"" + std::string(name) + "\" " + rule);
    }

    // Call it after the last read of the element: an attribute whose reader has not run yet would
    // be reported as unknown.
    void Finish() const {
        for (const pugi::xml_attribute attribute : mNode.attributes()) {
            if (std::find(mUsed.begin(), mUsed.end(), std::string_view(attribute.name())) == mUsed.end()) {
                mPlace.Fail("unknown attribute \"" + std::string(attribute.name()) + "\"");
            }
        }
    }

private:
    [[noreturn]] void Bad(const char* name, std::string_view text, const std::string& expected) const {
        mPlace.Fail("bad value \"" + std::string(text) + "\" in attribute \"" + name + "\" (expected " + expected +
                    ")");
    }

    // `least` or `most` numbers; empty when the attribute is absent.
    Numbers ReadNumbers(const char* name, std::size_t least, std::size_t most) {
        // Counts words separately from the numbers stored, so too many words and a bad word both
        // end in the same message about the expected amount.
        const std::optional<std::string_view> text = Text(name);
        if (!text) return {};
        Numbers numbers;
        std::size_t words = 0;
        const bool parsed = ForEachWord(*text, [&](std::string_view word) {
            // Refuses the extra word before anything is stored. This is what keeps the write below
            // inside the array, provided that most is not above the 4 places in Numbers.
            if (++words > most) return false;
            const std::optional<float> value = ParseNumber<float>(word);
            if (!value) return false;
            numbers.values[numbers.count++] = *value;
            return true;
        });
        // Amounts between the two limits are refused as well: with 1 and 4, three words fail. An
        // attribute given without any number has 0 words and fails too, so an empty result stands
        // for a missing attribute.
        if (!parsed || (words != least && words != most)) {
            Bad(name, *text,
                std::to_string(least) + (least == most ? "" : " or " + std::to_string(most)) + " numbers");
        }
        return numbers;
    }

    template <std::size_t N>
    static std::string Joined(const std::array<std::string_view, N>& names) {
        std::string text;
        for (const std::string_view name : names) text += (text.empty() ? "" : ", ") + std::string(name);
        return text;
    }

    pugi::xml_node mNode;
    // Held by reference, so the place passed in must outlive this object; a temporary place would
    // dangle after the constructor call.
    const ElementPlace& mPlace;
    std::vector<std::string_view> mUsed;  // the names asked for, each once
};

// Same order as UiInputField::ContentType, because Choice turns the index into the enum value. A
// new content type has to be put at the same position in both lists.
constexpr std::array<std::string_view, 6> kContentTypes{"Standard",     "IntegerNumber", "DecimalNumber",
                                                        "Alphanumeric", "Password",      "Pin"};

// Builds the objects and templates of one document, detached from any tree.
class SceneReader {
public:
    // Copies the source name into a shared string, which is also handed to the UiSource of each
    // object read. The positions where lines start are collected up front, so LineOf can search
    // them for parse errors as well as for elements.
    SceneReader(std::string_view xml, std::string_view sourceName)
        : mSource(std::make_shared<const std::string>(sourceName)) {
        mLineStarts.push_back(0);
        for (std::size_t i = 0; i < xml.size(); ++i) {
            if (xml[i] == '\n') mLineStarts.push_back(i + 1);
        }
    }

    const std::string& Source() const { return *mSource; }

    int LineOf(std::ptrdiff_t offset) const {
        if (offset < 0) return 0;
        const auto it = std::upper_bound(mLineStarts.begin(), mLineStarts.end(), static_cast<std::size_t>(offset));
        return static_cast<int>(it - mLineStarts.begin());
    }

    // Builds everything into mObjects and mTemplates and uses the tree just to look up template
    // names. The first problem throws, which leaves the tree as it was.
    void Read(const pugi::xml_document& document, const UiTree& tree) {
        pugi::xml_node scene;
        for (const pugi::xml_node node : document.children()) {
            if (node.type() != pugi::node_element) continue;
            // The first half of the condition catches a second root element, whatever its name;
            // the second half catches a wrong name on the first.
            if (scene || std::string_view(node.name()) != "Scene") {
                Place(node, node.name()).Fail("the document must have one root element, <Scene>");
            }
            scene = node;
        }
        // There is no node to take a line from here, so the error is thrown directly with the
        // source name alone.
        if (!scene) throw SceneError{Source() + ": the document must have one root element, <Scene>"};
        const ElementPlace place = Place(scene, "Scene");
        // Nothing has been asked for, so Finish refuses any attribute on the root element.
        Attributes(scene, place).Finish();

        for (const pugi::xml_node node : scene.children()) {
            const std::string_view name = node.name();
            // Default parsing drops comments and whitespace-only text, so indentation between
            // elements does not end up here; real text and CDATA do.
            if (node.type() != pugi::node_element) {
                place.Fail("unexpected text");
            } else if (name == "Object") {
                mObjects.push_back(ReadObject(node, "Scene"));
            } else if (name == "Template") {
                std::shared_ptr<UiObject> object = ReadObject(node, "Scene");
                // Both places have to be searched: templates of this document do not reach the
                // tree before CommitTo, so the tree alone would miss two of the same name in one
                // file.
                if (tree.FindTemplate(object->Name()) ||
                    std::any_of(mTemplates.begin(), mTemplates.end(),
                                [&](const auto& t) { return t->Name() == object->Name(); })) {
                    Place(node, "Scene/Template[" + object->Name() + "]")
                        .Fail("a template of that name already exists");
                }
                mTemplates.push_back(std::move(object));
            } else {
                Place(node, "Scene/" + std::string(name))
                    .Fail("unknown element <" + std::string(name) + "> (expected <Object> or <Template>)");
            }
        }
    }

    // Call it once, after Read has returned normally: it moves the objects out and leaves null
    // pointers behind in both vectors.
    void CommitTo(UiTree& tree) {
        for (auto& object : mObjects) tree.Root().Adopt(std::move(object));
        for (auto& object : mTemplates) tree.AddTemplate(std::move(object));
    }

private:
    using ComponentReader = void (SceneReader::*)(UiObject&, pugi::xml_node, const ElementPlace&);

    ElementPlace Place(pugi::xml_node node, std::string path) const {
        return ElementPlace(*mSource, LineOf(node.offset_debug()), std::move(path));
    }

    // Reads one object and, by recursion, those inside it. The attributes come first, then
    // components and children in document order, then the paths its components hold. The result is
    // still detached; the caller adopts it or stores it as a top-level object or template.
    std::shared_ptr<UiObject> ReadObject(pugi::xml_node node, const std::string& parentPath) {
        // Taken without any check, so that the place exists before the name is validated. An
        // object without a name shows up as "Scene/Object[?]" in the error that reports it.
        const std::string_view rawName = node.attribute("name").value();
        const ElementPlace place =
            Place(node, parentPath + "/" + node.name() + "[" + std::string(rawName.empty() ? "?" : rawName) + "]");
        Attributes attributes(node, place);
        const std::string name = attributes.RequiredText("name");
        // Element paths in error texts are joined with '/', so a name containing one would make
        // them ambiguous.
        attributes.Require(!name.empty() && name.find('/') == std::string::npos, "name",
                           "must be non-empty and without '/'");

        std::shared_ptr<UiObject> object = UiObject::Create(name);
        object->SetSource(UiSource{mSource, place.Line()});
        object->SetActive(attributes.Bool("active", true));
        ReadTransform(object->RectTransform(), attributes, place);
        attributes.Finish();

        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) place.Fail("unexpected text (only <Text> holds text)");
            const std::string_view element = child.name();
            if (element == "Object") {
                // The child comes back complete, with its own references already checked, while
                // those of this object are still waiting.
                object->Adopt(ReadObject(child, place.Path()));
            } else if (const ComponentReader reader = ReaderFor(element)) {
                const ElementPlace componentPlace = Place(child, place.Path() + "/" + std::string(element));
                (this->*reader)(*object, child, componentPlace);
            } else {
                Place(child, place.Path() + "/" + std::string(element))
                    .Fail("unknown element <" + std::string(element) + ">");
            }
        }
        // Has to come after the loop. A component may be written before the child object it names,
        // so a lookup made while reading the component would miss a child that comes later in the
        // file.
        CheckReferences(*object);
        return object;
    }

    static void ReadTransform(UiRectTransform& transform, Attributes& attributes, const ElementPlace& place) {
        // "anchor" is shorthand for setting both corners to one point, so mixing it with either
        // corner would be contradictory. Has leaves the names unmarked; the reads below mark them.
        if (attributes.Has("anchor") && (attributes.Has("anchorMin") || attributes.Has("anchorMax"))) {
            place.Fail("attribute \"anchor\" cannot be combined with \"anchorMin\" or \"anchorMax\"");
        }
        if (attributes.Has("anchor")) transform.anchorMin = transform.anchorMax = attributes.Vector("anchor", {});
        // The fallback is the current value, so a missing corner keeps what "anchor" or the
        // object's default put there. anchor="0.5 1" thus survives both of these lines as (0.5, 1)
        // in each corner.
        transform.anchorMin = attributes.Vector("anchorMin", transform.anchorMin);
        transform.anchorMax = attributes.Vector("anchorMax", transform.anchorMax);
        transform.pivot = attributes.Vector("pivot", transform.pivot);
        transform.anchoredPosition = attributes.Vector("anchoredPosition", transform.anchoredPosition);
        transform.sizeDelta = attributes.Vector("sizeDelta", transform.sizeDelta);
        // The offsets go through setters, after the plain fields have their values, and just when
        // they are given. The empty vector passed as fallback is therefore not used.
        if (attributes.Has("offsetMin")) transform.SetOffsetMin(attributes.Vector("offsetMin", {}));
        if (attributes.Has("offsetMax")) transform.SetOffsetMax(attributes.Vector("offsetMax", {}));
    }

    // Looks up the method that reads a component element; names match exactly, including case. A
    // new component needs its reader listed here, with the array size raised to match. Null means
    // the element is not a component, and ReadObject reports it as unknown.
    static ComponentReader ReaderFor(std::string_view element) {
        static const std::array<std::pair<std::string_view, ComponentReader>, 12> kReaders{{
            {"Image", &SceneReader::ReadImage},
            {"Text", &SceneReader::ReadText},
            {"Button", &SceneReader::ReadButton},
            {"Toggle", &SceneReader::ReadToggle},
            {"ToggleGroup", &SceneReader::ReadToggleGroup},
            {"InputField", &SceneReader::ReadInputField},
            {"ScrollView", &SceneReader::ReadScrollView},
            {"GridLayoutGroup", &SceneReader::ReadGridLayoutGroup},
            {"VerticalLayoutGroup", &SceneReader::ReadVerticalLayoutGroup},
            {"HorizontalLayoutGroup", &SceneReader::ReadHorizontalLayoutGroup},
            {"LayoutElement", &SceneReader::ReadLayoutElement},
            {"CanvasScaler", &SceneReader::ReadCanvasScaler},
        }};
        for (const auto& [name, reader] : kReaders) {
            if (name == element) return reader;
        }
        return nullptr;
    }

    // Attaches a new component, refusing a second one of its kind (or a second layout group).
    template <class T, class... Args>
    static T& Add(UiObject& object, const ElementPlace& place, Args&&... args) {
        // Built before the checks because the kind is asked of the component itself. If a check
        // fails, the unique_ptr frees it and the object stays unchanged.
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        if (object.Has(component->Kind()))
            place.Fail("a second <" + std::string(UiKindName(component->Kind())) + "> on the object");
        // Layout groups of different kinds exclude each other as well: a grid and a vertical group
        // have different names, but sharing the UI_LAYOUT_GROUPS mask is enough to refuse the
        // second.
        if ((component->Kind() & UI_LAYOUT_GROUPS) != 0 && object.Has(UI_LAYOUT_GROUPS)) {
            place.Fail("a second layout group on the object");
        }
        return static_cast<T&>(object.Attach(std::move(component)));
    }

    // Comments inside the element do not count as content, since default parsing does not keep
    // them.
    static void NoContent(pugi::xml_node node, const ElementPlace& place) {
        if (node.first_child()) place.Fail("<" + std::string(node.name()) + "> takes no content");
    }

    static void ReadGraphic(UiGraphic& graphic, Attributes& attributes, UiColor fallbackColor) {
        graphic.SetColor(attributes.Color("color", fallbackColor));
        graphic.SetRaycastTarget(attributes.Bool("raycastTarget", true));
    }

    // The component readers share this order: add the component, read its attributes with the
    // component's defaults or a constant as fallback, call Finish after the last read, then check
    // the content. No check is made here that the texture exists.
    void ReadImage(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiImage& image = Add<UiImage>(object, place);
        image.SetTexture(std::string(attributes.Text("texture").value_or("")));
        image.SetPreserveAspect(attributes.Bool("preserveAspect", false));
        ReadGraphic(image, attributes, image.Color());
        attributes.Finish();
        NoContent(node, place);
    }

    void ReadText(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiText& text = Add<UiText>(object, place);
        text.SetFontSize(attributes.Number("fontSize", text.FontSize()));
        attributes.Require(text.FontSize() > 0.0f, "fontSize", "must be above 0");
        text.SetAlignment(attributes.Alignment("alignment", text.Alignment()));
        text.SetRichText(attributes.Bool("richText", true));
        ReadGraphic(text, attributes, text.Color());
        attributes.Finish();
        std::string body;
        // Text and CDATA sections arrive as separate nodes and are joined in order, so "Score: "
        // followed by a CDATA section holding "10" gives "Score: 10". Plain text of nothing but
        // whitespace is dropped by the parser; inside CDATA it is kept.
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) {
                place.Fail("<Text> holds only text; write rich-text tags escaped (&lt;b&gt;) or inside CDATA");
            }
            body += child.value();
        }
        text.SetText(std::move(body));
    }

    void ReadButton(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiButton& button = Add<UiButton>(object, place);
        button.SetInteractable(attributes.Bool("interactable", true));
        button.SetTargetGraphicPath(std::string(attributes.Text("targetGraphic").value_or("")));
        attributes.Finish();
        NoContent(node, place);
        // Queued because the object's children may not have been read yet. The check gets the
        // owner passed in and captures nothing; it returns the problem as text, or an empty string
        // when the path is fine or not set.
        mReferences.push_back({&object, place, [](UiObject& owner) -> std::string {
                                   const std::string& path = owner.Require<UiButton>().TargetGraphicPath();
                                   if (path.empty()) return {};
                                   const UiObject* target = owner.Find(path);
                                   if (target && (target->Has(UI_IMAGE) || target->Has(UI_TEXT))) return {};
                                   return "no object with an <Image> or <Text> at targetGraphic path \"" + path + "\"";
                               }});
    }

    void ReadToggle(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiToggle& toggle = Add<UiToggle>(object, place);
        toggle.SetInteractable(attributes.Bool("interactable", true));
        toggle.SetIsOn(attributes.Bool("isOn", false));
        toggle.SetGraphicPath(std::string(attributes.Text("graphic").value_or("")));
        attributes.Finish();
        NoContent(node, place);
        // Looser than the button's check: the graphic may be any object that is found, with or
        // without an image or text on it.
        mReferences.push_back({&object, place, [](UiObject& owner) -> std::string {
                                   const std::string& path = owner.Require<UiToggle>().GraphicPath();
                                   if (path.empty() || owner.Find(path)) return {};
                                   return "no object at graphic path \"" + path + "\"";
                               }});
    }

    void ReadToggleGroup(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        Add<UiToggleGroup>(object, place).SetAllowSwitchOff(attributes.Bool("allowSwitchOff", false));
        attributes.Finish();
        NoContent(node, place);
    }

    void ReadInputField(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiInputField& field = Add<UiInputField>(object, place);
        field.SetInteractable(attributes.Bool("interactable", true));
        // Read as a signed number so that a negative limit can be reported; cast directly to
        // size_t, -1 would become a huge limit. 0 is allowed and means no limit.
        const int limit = attributes.Integer("characterLimit", 0);
        attributes.Require(limit >= 0, "characterLimit", "must not be negative");
        field.SetCharacterLimit(static_cast<std::size_t>(limit));
        field.SetContentType(attributes.Choice("contentType", UiInputField::ContentType::Standard, kContentTypes));
        // The fallback is a view of the field's own current path. Making a std::string of it first
        // gives the setter an independent copy, so the member is not assigned from a view of
        // itself.
        field.SetTextComponentPath(std::string(attributes.Text("textComponent").value_or(field.TextComponentPath())));
        // Noted now because the field cannot tell later whether its path was given or is the
        // default. A placeholder that the file names must exist; the default one may be absent.
        const bool placeholderRequired = attributes.Has("placeholder");
        field.SetPlaceholderPath(std::string(attributes.Text("placeholder").value_or(field.PlaceholderPath())));
        // Set after the limit and the content type, because SetText keeps what those two allow.
        field.SetText(attributes.Text("text").value_or(""));
        attributes.Finish();
        NoContent(node, place);
        // The flag is captured by value, as the check runs after this method has returned.
        mReferences.push_back({&object, place, [placeholderRequired](UiObject& owner) -> std::string {
                                   const UiInputField& input = owner.Require<UiInputField>();
                                   const UiObject* text = owner.Find(input.TextComponentPath());
                                   if (!text || !text->Has(UI_TEXT)) {
                                       return "no object with a <Text> at textComponent path \"" +
                                              input.TextComponentPath() + "\"";
                                   }
                                   if (placeholderRequired && !owner.Find(input.PlaceholderPath())) {
                                       return "no object at placeholder path \"" + input.PlaceholderPath() + "\"";
                                   }
                                   // The text and placeholder objects are usually children, which
                                   // may not exist yet when SetText runs above. This writes the
                                   // initial value into them once the subtree is there.
                                   input.RefreshDisplay();
                                   return {};
                               }});
    }

    void ReadScrollView(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiScrollView& scrollView = Add<UiScrollView>(object, place);
        scrollView.SetContentPath(std::string(attributes.Text("content").value_or("")));
        const float position = attributes.Number("verticalNormalizedPosition", 1.0f);
        attributes.Require(position >= 0.0f && position <= 1.0f, "verticalNormalizedPosition", "must be from 0 to 1");
        scrollView.SetVerticalNormalizedPosition(position);
        attributes.Finish();
        NoContent(node, place);
        // An empty path is not skipped here, unlike for buttons and toggles: a scroll view must
        // find its content either way. The message depends on whether a path was given or the
        // content was looked for by position.
        mReferences.push_back({&object, place, [](UiObject& owner) -> std::string {
                                   const UiScrollView& view = owner.Require<UiScrollView>();
                                   if (view.Content()) return {};
                                   return view.ContentPath().empty()
                                              ? "no content object (the first child's first child)"
                                              : "no object at content path \"" + view.ContentPath() + "\"";
                               }});
    }

    // The part common to grid and linear groups. It shares the caller's Attributes, so the names
    // read here count when the caller runs Finish.
    static void ReadLayoutGroup(UiLayoutGroup& group, Attributes& attributes) {
        group.padding = attributes.Padding("padding");
        group.childAlignment = attributes.Alignment("childAlignment", group.childAlignment);
        group.fitContent = attributes.Bool("fitContent", false);
    }

    void ReadGridLayoutGroup(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiGridLayoutGroup& grid = Add<UiGridLayoutGroup>(object, place);
        ReadLayoutGroup(grid, attributes);
        grid.cellSize = attributes.Vector("cellSize", grid.cellSize);
        attributes.Require(grid.cellSize.x >= 0.0f && grid.cellSize.y >= 0.0f, "cellSize", "must not be negative");
        // Negative spacing passes, in contrast to the cell size above and the column count below,
        // which are checked.
        grid.spacing = attributes.Vector("spacing", grid.spacing);
        grid.columns = attributes.Integer("columns", grid.columns);
        attributes.Require(grid.columns >= 1, "columns", "must be at least 1");
        attributes.Finish();
        NoContent(node, place);
    }

    // Serves both directions; the axis goes to the component's constructor through Add. Spacing is
    // a single number here, while the grid takes one for each direction.
    void ReadLinearLayoutGroup(UiObject& object, pugi::xml_node node, const ElementPlace& place, UiAxis axis) {
        Attributes attributes(node, place);
        UiLinearLayoutGroup& group = Add<UiLinearLayoutGroup>(object, place, axis);
        ReadLayoutGroup(group, attributes);
        group.spacing = attributes.Number("spacing", 0.0f);
        group.stretchChildren = attributes.Bool("stretchChildren", false);
        attributes.Finish();
        NoContent(node, place);
    }

    void ReadVerticalLayoutGroup(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        ReadLinearLayoutGroup(object, node, place, UiAxis::Y);
    }

    void ReadHorizontalLayoutGroup(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        ReadLinearLayoutGroup(object, node, place, UiAxis::X);
    }

    void ReadLayoutElement(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiLayoutElement& element = Add<UiLayoutElement>(object, place);
        // A missing size is stored as -1, which keeps it apart from a given size of 0. No range
        // check follows, so a negative size in the file is stored as written.
        element.minWidth = attributes.Number("minWidth", -1.0f);
        element.minHeight = attributes.Number("minHeight", -1.0f);
        element.preferredWidth = attributes.Number("preferredWidth", -1.0f);
        element.preferredHeight = attributes.Number("preferredHeight", -1.0f);
        element.ignoreLayout = attributes.Bool("ignoreLayout", false);
        attributes.Finish();
        NoContent(node, place);
    }

    void ReadCanvasScaler(UiObject& object, pugi::xml_node node, const ElementPlace& place) {
        Attributes attributes(node, place);
        UiCanvasScaler& scaler = Add<UiCanvasScaler>(object, place);
        scaler.referenceResolution = attributes.Vector("referenceResolution", scaler.referenceResolution);
        // Both sides must be above 0, so "1920 0" is refused. The test also covers the component's
        // default when the attribute is missing.
        attributes.Require(scaler.referenceResolution.x > 0.0f && scaler.referenceResolution.y > 0.0f,
                           "referenceResolution", "must be above 0 in both directions");
        scaler.matchWidthOrHeight = attributes.Number("matchWidthOrHeight", scaler.matchWidthOrHeight);
        attributes.Require(scaler.matchWidthOrHeight >= 0.0f && scaler.matchWidthOrHeight <= 1.0f, "matchWidthOrHeight",
                           "must be from 0 to 1");
        attributes.Finish();
        NoContent(node, place);
    }

    // Paths that components hold into their object's subtree, checked once the subtree is read.
    struct Reference {
        // Not owned. The entry is checked and erased in the ReadObject call that still holds the
        // object, so the pointer is valid whenever check runs. After a failure entries may remain,
        // but reading has ended by then.
        UiObject* object;
        ElementPlace place;
        std::function<std::string(UiObject&)> check;  // the problem, or empty
    };

    // Handles the entries of this object and steps over the others. Those belong to objects
    // further up whose subtrees are still being read; checking them now could report a child that
    // simply has not been reached.
    void CheckReferences(UiObject& object) {
        for (auto it = mReferences.begin(); it != mReferences.end();) {
            if (it->object != &object) {
                ++it;
                continue;
            }
            const std::string problem = it->check(object);
            if (!problem.empty()) it->place.Fail(problem);
            // erase returns the entry that moved into this position, so the loop goes on without
            // an increment and skips none.
            it = mReferences.erase(it);
        }
    }

    std::shared_ptr<const std::string> mSource;
    std::vector<std::size_t> mLineStarts;
    std::vector<std::shared_ptr<UiObject>> mObjects;
    std::vector<std::shared_ptr<UiObject>> mTemplates;
    std::vector<Reference> mReferences;
};

}  // namespace

UiStatus LoadSceneText(UiTree& tree, std::string_view xml, std::string_view sourceName) {
    // Created before parsing, so that its line table can also turn the offset of an XML syntax
    // error into a line.
    SceneReader reader(xml, sourceName);
    pugi::xml_document document;
    // The default options expand entities and drop comments and whitespace-only text. The element
    // checks in SceneReader rely on this; keeping whitespace would make ordinary indentation fail
    // as unexpected text.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!parsed) {
        return UiStatus::Failure(std::string(sourceName) + ":" + std::to_string(reader.LineOf(parsed.offset)) +
                                 ": malformed XML: " + parsed.description());
    }
    try {
        reader.Read(document, tree);
    } catch (const SceneError& error) {
        return UiStatus::Failure(error.message);
    }
    reader.CommitTo(tree);
    return UiStatus::Ok();
}

UiStatus LoadSceneFile(UiTree& tree, const std::filesystem::path& file) {
    // Binary mode hands the bytes over unchanged. Windows line ends still count as one line each,
    // since lines are counted by '\n'.
    std::ifstream in(file, std::ios::binary);
    if (!in) return UiStatus::Failure(file.string() + ": cannot open the scene file: " + std::strerror(errno));
    std::ostringstream content;
    // For an empty file this sets the fail state of content, not of in. The text is then empty,
    // and the XML parser refuses it for having no root element.
    content << in.rdbuf();
    if (in.bad()) return UiStatus::Failure(file.string() + ": cannot read the scene file");
    return LoadSceneText(tree, content.str(), file.string());
}

UiStatus LoadSceneDirectory(UiTree& tree, const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Subfolders are not entered, and the extension is compared exactly, so "menu.XML" is
        // passed over where paths are case-sensitive strings.
        if (it->is_regular_file() && it->path().extension() == ".xml") files.push_back(it->path());
    }
    // Covers a folder that cannot be opened as well as a listing that breaks off midway. In both
    // cases no file has been loaded yet.
    if (error) return UiStatus::Failure(folder.string() + ": cannot list the scene folder: " + error.message());
    // The directory iterator gives no particular order. Sorting makes the order of objects in the
    // tree repeatable, and also which of two files with the same template name is the one that
    // fails.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        // All or nothing holds for a single file, not for the folder: files loaded before the
        // failing one stay in the tree.
        if (UiStatus status = LoadSceneFile(tree, file); !status) return status;
    }
    return UiStatus::Ok();
}

}  // namespace gsd
