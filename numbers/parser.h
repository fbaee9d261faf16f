// The general tokenizer TDParser with the expression grammar and the numeric readers on top.
// The text is read as UTF-8 (a byte that is not UTF-8 stands for itself); positions and columns
// count characters.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/functions.h"
#include "numbers/parsermessages.h"

enum TInput : uint8_t {
  itUnknown, itEmpty, itEOI, itReturn, itSpaceTab, itDollar, itPercent, itIdent, itInteger, itReal, itChar,
  itString, itPlus, itMinus, itMul, itDiv, itPower, itPower2, itLeftParenthesis, itRightParenthesis,
  itLeftSquareBracket, itRightSquareBracket, itLeftCurlyBracket, itRightCurlyBracket, itLess, itGreater,
  itEqual, itComma, itSemicolon, itPeriod, itColon, itExclamation, itQuote, itNotSign, itAssign
};

enum TCharType : uint8_t {
  ctLetter, ctLastLetter, ctBlank, ctReturn, ctDollar, ctIllegal, ctNumber, ctNumberPrefix, ctPlus, ctMinus,
  ctExp, ctMul, ctDiv, ctOpen, ctClose, ctPoint, ctComma, ctSemicolon, ctPercent
};

// One class per character code 0..255; every character above 255 is ctIllegal.
using TCharTable = std::array<TCharType, 256>;
const TCharTable& DefaultCharTable();

// ifIO reads "." and "," as the decimal and thousands separators; ifDisplay takes the system's.
enum TInputFormat : uint8_t { ifIO, ifDisplay };

// A node of an expression tree: a number (empty Operation) or a call of Operation with ArgCount
// children. Nodes live in the parser; children are indexes (-1 = no node, an empty value).
struct TNode {
  char Operation[16] = {};
  long double Num = 0;
  int32_t ArgCount = 0;
  int32_t FirstArg = 0;               // into TDParser::NodeArgs()
  const TFunction* Func = nullptr;    // the entry for Operation and ArgCount, resolved when parsed
};

// Deeper nesting of brackets, arguments or "¬" than this stops the reading with a message.
inline constexpr int32_t MaxNestingDepth = 200;

class TDParser {
 public:
  explicit TDParser(std::string_view Line);
  TDParser(const char* Buffer, size_t Size);

  int32_t StartBufRI = 0;  // start of the current token
  int32_t BufRI = 0;       // current position (characters, 0-based)
  int32_t BufRC = 0;       // length in characters
  int32_t LineStart = 0;
  int32_t LinesL = 0;      // line number, 0-based
  bool LineBegin = true;
  int32_t BracketDepth = 0;
  int32_t ProblemCount = 0;
  bool FTerminated = false;
  TInputFormat InputFormat = ifIO;
  TParserMessages* Messages = nullptr;
  const TCharTable* CharTable;
  TInput InputType = itEmpty;
  std::string Id;          // text of the current token
  long double InReal = 0;  // value of a number token
  int32_t InInteger = 0;   // the same rounded and clamped to 32 bits
  bool EnableReturn = false;
  bool FloatNumber = true;
  int32_t MaxIdentSize = 2147483647;
  char32_t DecimalSep = U'.';
  char32_t ThousandSep = U',';

  // Chooses the separators: "." and "," for ifIO, the system's for ifDisplay.
  void SetInputFormat(TInputFormat Format);

  // Reads the next token into InputType, Id, InReal and InInteger.
  void ReadInput();
  // Parses an expression starting at the current token; returns its root node (-1 for none).
  int32_t NodeE();
  // Evaluates a tree; no node gives an empty vector.
  TVector Evaluate(int32_t Node);
  const std::vector<TNode>& Nodes() const { return FNodes; }
  const std::vector<int32_t>& NodeArgs() const { return FArgs; }

  // The readers. Each starts by reading the first token of the text (ReadSGFast reads characters
  // at BufRI); out-of-range results add message 11 and are clamped.
  long double ReadFA(long double MinVal, long double DefVal, long double MaxVal);
  int32_t ReadSG(int32_t MinVal, int32_t DefVal, int32_t MaxVal);
  int32_t ReadSGFast(int32_t MinVal, int32_t DefVal, int32_t MaxVal);
  uint32_t ReadMs(uint32_t MinVal, uint32_t DefVal, uint32_t MaxVal);

  // Adds a coded message at the current token (see parsermessages.h).
  void AddMes(int32_t Code, const std::string& Arg1 = std::string(), const std::string& Arg2 = std::string());
  // True once the nesting bound stopped the reading.
  bool Aborted() const { return FAborted; }

  // Reads a plain decimal integer at BufRI (blanks and one sign allowed before the digits);
  // false when no digit is there. Values beyond 64 bits saturate.
  bool ReadPlainInteger(int64_t& Value);
  char32_t CharAt(int32_t Index) const;

 private:
  void Init(std::string_view Text);
  TCharType ClassOf(char32_t C) const { return C < 256 ? (*CharTable)[C] : ctIllegal; }
  void SetIdFromToken();
  void ReadNumber();
  bool NextIsOpenBracket() const;
  bool RestIsBlank() const;
  long double CheckRange(long double Value, long double MinVal, long double DefVal, long double MaxVal);
  bool EnterNesting();
  void LeaveNesting() { --FDepth; }

  int32_t NodeT();
  int32_t NodeF();
  int32_t NodePostfix();
  int32_t NodePrimary();
  int32_t NodeCall(const TFunction* First);
  int32_t NumberNode(long double Value);
  int32_t CallNode(const char* Name, const TFunction* Func, const int32_t* Args, int32_t Count);

  std::string FBuffer;   // the text as given
  std::u32string FWide;  // the decoded text, only when it is not plain ASCII
  bool FIsWide = false;
  int32_t FIdLen = 0;    // length of Id in characters
  int32_t FDepth = 0;
  bool FAborted = false;
  std::vector<TNode> FNodes;
  std::vector<int32_t> FArgs;
  std::vector<int32_t> FArgStack;
};
