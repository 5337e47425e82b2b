#pragma once
// Lock-step command messages and the handles that share them.
//
// - Message: the base of every command. A sender builds one on the heap and
//   hands it to the message manager, which wraps it into a
//   UseCountedHandle; from then on nobody deletes it directly: the last
//   handle to go deletes it through the virtual destructor.
// - MessageSerialBlock: the serialized form of one message (payload bytes,
//   their length, the 16-bit type). Payload words are big-endian, written
//   byte by byte, on every host, like the bundle around them.
// - UseCount / UseCountedHandle: a plain (not atomic) shared counter and the
//   handle built on it; messages and bundles live on the game thread only.
// - CompoundMessage: a message holding a list of handles, used as a stack
//   by the executors (last pushed runs first) and scanned in push order.
//
// Message type numbers: 1 to 13 the engine's (10 the bundle itself), 1000
// and above the game's.

#include <cstdint>

#include "rw/tvordvec.h"

struct MessageSerialBlock {
  MessageSerialBlock() = default;
  MessageSerialBlock(uint8_t* data, int32_t length, uint16_t type, int32_t ownsData)
      : data(data), length(length), type(type), ownsData(ownsData) {}
  // Frees the data (DeallocMPPtr) when it owns it.
  ~MessageSerialBlock();
  MessageSerialBlock(const MessageSerialBlock&) = delete;
  MessageSerialBlock& operator=(const MessageSerialBlock&) = delete;

  uint8_t* data = nullptr;  // pool memory (AllocMPPtr), or a view into a bundle
  int32_t length = 0;       // payload bytes
  uint16_t type = 0;
  int32_t ownsData = 0;
};

class Message {
 public:
  Message() = default;
  // The send time is the sender's own: copies start without one.
  Message(const Message&) {}
  Message& operator=(const Message&) { return *this; }
  virtual ~Message() = default;

  // The message's serialized form, or null when it has none to give; hand
  // it back through DeleteSerialBlock of the same message.
  virtual MessageSerialBlock* Serialize() = 0;
  virtual void DeleteSerialBlock(MessageSerialBlock* block) = 0;
  // Fills the fields from a serialized form whose bytes may come from
  // outside: 0 when read, nonzero when the form does not fit this kind (a
  // kind never reads past block->length).
  virtual int32_t Unserialize(MessageSerialBlock* block) = 0;
  virtual int32_t GetMessageTypeID() = 0;

  // Milliseconds on the message clock when the message was sent.
  void SetSendTime(uint32_t ms) { mSendTime = ms; }
  uint32_t GetSendTime() const { return mSendTime; }

 private:
  uint32_t mSendTime = 0;
};

// One counter shared by every copy; freed with the last.
class UseCount {
 public:
  UseCount() : mpCount(new int32_t(1)) {}
  UseCount(const UseCount& other) : mpCount(other.mpCount) { ++*mpCount; }
  ~UseCount() {
    if (--*mpCount == 0) delete mpCount;
  }
  UseCount& operator=(const UseCount&) = delete;

  bool Only() const { return *mpCount == 1; }
  // Shares the other's counter. True when this object's previous counter
  // went: the caller must then delete what that counter guarded.
  bool Reattach(const UseCount& other);

 private:
  int32_t* mpCount;
};

template <class T>
class UseCountedHandle {
 public:
  // Takes ownership of the object (which may be null).
  explicit UseCountedHandle(T* object = nullptr) : mpObject(object) {}
  UseCountedHandle(const UseCountedHandle& other) = default;
  // A handle of a derived kind shares the same object and counter.
  template <class U>
  UseCountedHandle(const UseCountedHandle<U>& other) : mpObject(other.mpObject), mCount(other.mCount) {}
  ~UseCountedHandle() {
    if (mCount.Only()) delete mpObject;
  }
  UseCountedHandle& operator=(const UseCountedHandle& other) {
    // Increment before decrement: self-assignment keeps the object.
    T* object = other.mpObject;
    if (mCount.Reattach(other.mCount)) delete mpObject;
    mpObject = object;
    return *this;
  }

  T* operator->() const { return mpObject; }
  T& operator*() const { return *mpObject; }
  T* get() const { return mpObject; }
  bool IsNull() const { return mpObject == nullptr; }

 private:
  template <class U>
  friend class UseCountedHandle;

  T* mpObject;
  UseCount mCount;
};

using MessageList = RWTValDeque<UseCountedHandle<Message>>;

class CompoundMessage : public Message {
 public:
  CompoundMessage() : mpList(new MessageList) {}
  // A list of its own sharing the other's messages.
  CompoundMessage(const CompoundMessage& other) : Message(other), mpList(new MessageList) { Copy(other); }
  CompoundMessage& operator=(const CompoundMessage& other) {
    if (&other != this) Copy(other);
    return *this;
  }
  ~CompoundMessage() override { delete mpList; }

  // Appends at the end.
  void PushMessage(UseCountedHandle<Message> message);
  // Takes the last pushed into *out and answers 1; 0 when empty.
  int32_t PopMessage(UseCountedHandle<Message>* out);
  // The handle at index in push order; outside the list, one shared null
  // handle (the same on every call). Read-only: a handle stored into the
  // shared one would be what every later caller got for any index outside.
  const UseCountedHandle<Message>& GetIndexed(int32_t index) const;
  void ClearMessageList();
  // The other's handles in its order; the messages are shared.
  void Copy(const CompoundMessage& other);

  int32_t GetMessageCount() const { return mCount; }

 private:
  MessageList* mpList;
  int32_t mCount = 0;
};
