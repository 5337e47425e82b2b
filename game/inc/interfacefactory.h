#pragma once
// The one place that knows which concrete class stands behind each of the
// interface's abstractions. For now it makes the name generators; the
// dialog controllers, the dialog view manager and the keyboard controller
// join it with the interface.
//
// One static instance without fields; game logic thread only.

#include <cstdint>

class NameGeneratorIMP;

class InterfaceFactory {
 public:
  static InterfaceFactory* Instance();

  // A new generator over one to four string tables and a start value, the
  // arguments passed on unchanged; the caller owns it.
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, int32_t seed);
  NameGeneratorIMP* MakeNameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, uint32_t table3,
                                      int32_t seed);

 private:
  InterfaceFactory() = default;
};
