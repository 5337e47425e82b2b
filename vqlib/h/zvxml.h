#pragma once
// The XML document tree: elements with a name, a value, attributes and
// children, comment elements, and shared null objects that lookups return in
// place of a missing element or attribute (callers test IsNull, never a
// pointer). SerializeXMLTree writes a tree back as text that the reader
// (zvxmlparser.h) turns into the same tree.
//
// An element owns its attributes and children; Add hands a child over and
// RemoveChild hands it back. Deleting the top element deletes the tree. The
// shared null objects live for the whole run and are never deleted or
// changed. Trees carry no locks: one thread at a time.

#include <cstdint>

#include "rw/tvordvec.h"
#include "zvstring.h"

class obstream;

namespace ZvXml {

class Element;
class Attribute;
class ZvXmlElementVisitor;

typedef RWTValOrderedVector<Element*> ElementList;
typedef RWTValOrderedVector<Attribute*> AttributeList;

// An element's value: text and a number, shown together as the text followed
// by the number when the number is not 0.
class Value {
 public:
  Value() = default;

  void Add(const ZVString& s) { text_.append(s); }
  void Set(const ZVString& s) { text_ = s; }
  void Add(ZVChar ch) { text_.append(ch); }
  void Add(int32_t n);
  void Set(int32_t n) { number_ = n; }

  const ZVString& Text() const { return text_; }
  ZVString& Text() { return text_; }
  int32_t Number() const { return number_; }
  // The combined text form, built into the cache.
  operator const ZVString&() const;

 private:
  ZVString text_;
  int32_t number_ = 0;
  mutable ZVString cache_;
};

class Attribute {
 public:
  virtual ~Attribute() = default;
  virtual const ZVString& GetName() const { return nullstr; }
  virtual const ZVString& GetValue() const { return nullstr; }
  virtual bool IsNull() const = 0;

  // The shared empty string of every missing name and value.
  static const ZVString nullstr;
};

class AttributeLeaf : public Attribute {
 public:
  AttributeLeaf(const ZVString& name, const ZVString& value) : name_(name), value_(value) {}
  const ZVString& GetName() const override { return name_; }
  const ZVString& GetValue() const override { return value_; }
  bool IsNull() const override { return false; }

 private:
  ZVString name_;
  ZVString value_;
};

class AttributeNull : public Attribute {
 public:
  bool IsNull() const override { return true; }
};

class Element {
 public:
  Element() = default;
  explicit Element(const ZVString& name) : name_(name) {}
  virtual ~Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  virtual bool IsNull() const { return false; }
  // Takes ownership of the child when it returns true.
  virtual bool Add(Element* child) = 0;
  // The children in order, or null when there are none.
  virtual ElementList* GetChildren() = 0;
  // The index-th child (from 0; below 0 counts as 0) named name, compared
  // with case; the null element when there are not that many.
  virtual Element* GetChild(const char* name, int32_t index) = 0;
  // As GetChild, taking the child out; the caller owns it.
  virtual Element* RemoveChild(const char* name, int32_t index);
  // The attributes in order, or null when there are none.
  virtual AttributeList* GetAttributes() = 0;
  // The first attribute named name without regard to case, or the null one.
  virtual Attribute* GetAttribute(const char* name) = 0;
  // Replaces the value of an attribute of that name, or appends a new one.
  virtual void SetAttribute(const ZVString& name, const ZVString& value) = 0;
  // Depth first, parents before children.
  virtual void AcceptVisitor(ZvXmlElementVisitor* visitor);

  const ZVString& GetName() const { return name_; }
  const Value& GetValue() const { return value_; }
  Value& GetValue() { return value_; }
  void AddValue(const ZVString& s) { value_.Add(s); }
  void AddValue(int32_t n) { value_.Add(n); }
  void AddValue(ZVChar ch) { value_.Add(ch); }
  void SetValue(const ZVString& s) { value_.Set(s); }
  void SetValue(int32_t n) { value_.Set(n); }

  // Lookup by name; while the lock mode is 0 a missing child is created
  // first (one per call, whatever the index).
  Element* operator()(const char* name, int32_t index = 0);

  // Indented rendering for diagnostics; nothing reads it back.
  ZVString FormattedValue(int32_t depth) const;

  static Element* const null;
  static Attribute* const nullAttribute;

 protected:
  ZVString name_;
  Value value_;
};

// An element written between a start and an end tag.
class ElementTag : public Element {
 public:
  explicit ElementTag(const ZVString& name) : Element(name) {}
  ~ElementTag() override;

  bool Add(Element* child) override;
  ElementList* GetChildren() override { return children_.isEmpty() ? nullptr : &children_; }
  Element* GetChild(const char* name, int32_t index) override;
  Element* RemoveChild(const char* name, int32_t index) override;
  AttributeList* GetAttributes() override { return attributes_.isEmpty() ? nullptr : &attributes_; }
  Attribute* GetAttribute(const char* name) override;
  void SetAttribute(const ZVString& name, const ZVString& value) override;

  // Appends an attribute and takes ownership of it.
  void Add(Attribute* attribute);
  // Moves pos over the children to the next one named name (with case),
  // starting at pos itself; false at the end of the list.
  bool FindChild(const char* name, size_t& pos) const;
  bool FindChild(const char* name, size_t& pos);

 private:
  ElementList children_;
  AttributeList attributes_;
};

// A leaf: refuses children and has no attributes.
class ElementSimple : public Element {
 public:
  ElementSimple() = default;
  explicit ElementSimple(const ZVString& name) : Element(name) {}

  bool Add(Element*) override { return false; }
  ElementList* GetChildren() override { return nullptr; }
  Element* GetChild(const char*, int32_t) override { return null; }
  AttributeList* GetAttributes() override { return nullptr; }
  Attribute* GetAttribute(const char*) override { return nullAttribute; }
  void SetAttribute(const ZVString&, const ZVString&) override {}
};

// A comment: name "!", the comment text as the value's text.
class ElementComment : public ElementSimple {
 public:
  explicit ElementComment(const ZVString& text);
};

// The missing element.
class ElementNull : public ElementSimple {
 public:
  bool IsNull() const override { return true; }
};

class ZvXmlElementVisitor {
 public:
  virtual ~ZvXmlElementVisitor() = default;
  virtual void Visit(Element* element) = 0;
};

// 0 unlocked (lookups create missing elements); any other value locked.
typedef int32_t LockMode;
void SetLockMode(const LockMode& mode);
LockMode GetLockMode();

}  // namespace ZvXml

// Writes the element and everything below it as XML text, one tab of indent
// per depth level, CR LF line ends, no declaration. Returns the stream's error
// code after the last write. Characters above 0xFF, blanks at the edges of a
// text and quotes in attribute values are written as references, so the
// reader gives back exactly what was written.
int32_t SerializeXMLTree(ZvXml::Element* element, obstream& out, int32_t depth);
