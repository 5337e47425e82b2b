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
//
// Elements and attributes made in code come from the heap. The reader makes
// a document's elements and attributes in a DocumentArena and keeps each
// element and attribute name once in its table; delete works the same for
// both kinds, so callers never see the difference.

#include <cstddef>
#include <cstdint>

#include "rw/tvordvec.h"
#include "zvstring.h"

class obstream;

namespace ZvXml {

class Element;
class Attribute;
class ZvXmlElementVisitor;

// The memory of one parsed document: its elements and attributes are cut
// from large blocks, and its names are kept once each in a table. Every
// node made in it holds a reference, and so does the reader while it
// builds; the blocks and names are freed with the last reference, so a
// child taken out of the tree stays valid after the rest is deleted.
class DocumentArena {
 public:
  // A new arena holding one reference for its maker.
  static DocumentArena* Create();
  DocumentArena(const DocumentArena&) = delete;
  DocumentArena& operator=(const DocumentArena&) = delete;

  // Memory for a node, aligned for any member; lives until the arena goes.
  void* Allocate(size_t bytes);
  // Bytes for text, lent to the document's strings (ZVString::_lendBuffer).
  char* AllocateText(size_t bytes);
  // The one copy of the name with these bytes in this document.
  const ZVString* Name(const unsigned char* bytes, size_t length);
  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }

 private:
  struct Block;
  struct NameSlot {
    uint64_t hash = 0;
    ZVString* name = nullptr;
  };
  DocumentArena() = default;
  ~DocumentArena();
  char* Take(size_t bytes);
  void GrowNames();

  int64_t refs_ = 1;
  Block* blocks_ = nullptr;  // the newest first
  char* next_ = nullptr;     // free room in the newest block
  char* end_ = nullptr;
  size_t nextBlock_ = 4096;  // blocks double up to a limit
  NameSlot* names_ = nullptr;  // power-of-two table, at most half full
  size_t nameSlots_ = 0;
  size_t nameCount_ = 0;
};

// Where an element or attribute came from; both classes take their memory
// through these, so one delete serves heap and arena nodes.
void* NodeNew(size_t size, DocumentArena* arena);
void NodeDelete(void* node);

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

  static void* operator new(size_t size) { return NodeNew(size, nullptr); }
  static void* operator new(size_t size, DocumentArena& arena) { return NodeNew(size, &arena); }
  static void operator delete(void* node) { NodeDelete(node); }
  static void operator delete(void* node, DocumentArena&) { NodeDelete(node); }

  virtual const ZVString& GetName() const { return nullstr; }
  virtual const ZVString& GetValue() const { return nullstr; }
  virtual bool IsNull() const = 0;

  // The shared empty string of every missing name and value.
  static const ZVString nullstr;
};

class AttributeLeaf : public Attribute {
 public:
  AttributeLeaf(const ZVString& name, const ZVString& value) : ownName_(name), value_(value) {}
  // The reader's form: a name from the document's table, which must live
  // as long as this attribute (it does when both come from one arena), and
  // an empty value the reader then fills.
  explicit AttributeLeaf(const ZVString* sharedName) : name_(sharedName) {}
  const ZVString& GetName() const override { return name_ ? *name_ : ownName_; }
  const ZVString& GetValue() const override { return value_; }
  ZVString& GetValue() { return value_; }
  bool IsNull() const override { return false; }

 private:
  const ZVString* name_ = nullptr;  // a shared name, or none for ownName_
  ZVString ownName_;
  ZVString value_;
};

class AttributeNull : public Attribute {
 public:
  bool IsNull() const override { return true; }
};

class Element {
 public:
  Element() = default;
  explicit Element(const ZVString& name) : ownName_(name) {}
  // The reader's form: a name from the document's table (see AttributeLeaf).
  explicit Element(const ZVString* sharedName) : name_(sharedName) {}
  virtual ~Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  static void* operator new(size_t size) { return NodeNew(size, nullptr); }
  static void* operator new(size_t size, DocumentArena& arena) { return NodeNew(size, &arena); }
  static void operator delete(void* node) { NodeDelete(node); }
  static void operator delete(void* node, DocumentArena&) { NodeDelete(node); }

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

  const ZVString& GetName() const { return name_ ? *name_ : ownName_; }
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
  const ZVString* name_ = nullptr;  // a shared name, or none for ownName_
  ZVString ownName_;
  Value value_;
};

// An element written between a start and an end tag.
class ElementTag : public Element {
 public:
  explicit ElementTag(const ZVString& name) : Element(name) {}
  explicit ElementTag(const ZVString* sharedName) : Element(sharedName) {}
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
