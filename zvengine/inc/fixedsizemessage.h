#pragma once
// FixedSizeMessage: the base of the message kinds whose payload is a fixed
// run of 32-bit words (unit commands, player resources, attribute deltas).
// The message owns one serial block of its size, made with it and
// rewritten by every Serialize; DeleteSerialBlock has nothing to free.
// Each kind lists its words once, in payload order, in Words: the same
// list writes and reads, so the two sides cannot drift apart.
//
// Words are big-endian, byte by byte, like the bundle around them. Reading
// refuses a payload shorter than the kind's size (it comes from outside);
// bytes beyond it are ignored.

#include <cstdint>

#include "message.h"
#include "zvpoint.h"

// Walks a kind's words over its payload, reading or writing each.
class PayloadWords {
 public:
  PayloadWords(uint8_t* data, bool writing) : mP(data), mWriting(writing) {}
  PayloadWords& operator()(uint32_t& v);
  PayloadWords& operator()(int32_t& v);
  // x, then y.
  PayloadWords& operator()(ZVPoint& p) { return (*this)(p.x)(p.y); }

 private:
  uint8_t* mP;
  bool mWriting;
};

class FixedSizeMessage : public Message {
 public:
  // Null when the payload memory could not be had at construction.
  MessageSerialBlock* Serialize() final;
  void DeleteSerialBlock(MessageSerialBlock*) final {}
  int32_t Unserialize(MessageSerialBlock* block) final;
  int32_t GetMessageTypeID() final { return mType; }

 protected:
  FixedSizeMessage(int32_t type, int32_t size);
  // A copy has a block of its own.
  FixedSizeMessage(const FixedSizeMessage& other) : FixedSizeMessage(other.mType, other.mSize) {}
  FixedSizeMessage& operator=(const FixedSizeMessage&) { return *this; }

  // The kind's words in payload order.
  virtual void Words(PayloadWords& words) = 0;

 private:
  int32_t mType;
  int32_t mSize;
  MessageSerialBlock mBlock;
};
