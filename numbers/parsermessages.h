// Positioned messages of the tokenizer and the numeric readers, and their coded texts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "services/messages.h"

struct TParserMessage {
  int32_t FileNameIndex = 0;
  int32_t Line = 0;  // 0-based
  int32_t X0 = 0;    // 0-based columns of the token's start and end
  int32_t X1 = 0;
  std::string Text;
  TMessageLevel MsgType = mlError;
  int32_t Reserve = 0;
};

// "[Error] (1, 1..4): Undeclared identifier 'abc'"
std::string ParserMessageToString(const TParserMessage& Message);

class TParserMessages {
 public:
  void Add(int32_t FileNameIndex, int32_t Line, int32_t X0, int32_t X1, const std::string& Text, TMessageLevel MsgType);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return int32_t(FItems.size()); }
  const TParserMessage& operator[](int32_t Index) const { return FItems[size_t(Index)]; }
  const std::vector<TParserMessage>& Items() const { return FItems; }
  // Every message in its text form, joined by CR LF.
  std::string ToString() const;
  void ToStrings(std::vector<std::string>& Lines) const;
  // Shows the messages as one warning ("Parsing file %1" and the list, or "Parsing" and the list
  // when FileName is empty), then clears them. Nothing happens for an empty list.
  void ShowAndClear(const std::string& FileName);

 private:
  std::vector<TParserMessage> FItems;
};

// Codes of the shared message table produced by the numeric readers.
enum TParserMessageCode : int32_t {
  pmRange = 11,               // "%1"
  pmParameterCount = 14,      // "Illegal number of parameters (%1)"
  pmNumber = 15,              // "%1"
  pmIllegalCharacter = 17,    // "Illegal character in input file: '%1'"
  pmExpressionExpected = 19,  // "Expression expected but '%1' found"
  pmExpected = 23,            // "'%1' expected but '%2' found"
  pmUndeclared = 26,          // "Undeclared identifier '%1'"
  pmUnusedChars = 43,         // "Line too long, unused chars"
  pmTooManyErrors = 49,       // "Compilation terminated; too many errors"
};
inline constexpr int32_t ParserMessageCodeCount = 51;
// The text of a code with "%1" and "%2" replaced; a code without a text of its own gives Arg1.
std::string ParserMessageText(int32_t Code, const std::string& Arg1, const std::string& Arg2);
