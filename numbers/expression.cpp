// The expression grammar over the tokenizer (comparison/sum, product, one power, primaries with
// postfix "!") and the evaluation of its trees over vectors.
#include <cstring>

#include "core/strings.h"
#include "numbers/parser.h"

namespace {

// Reads the token stream into a tree and evaluates that tree over vectors. NodeE, NodeT, NodeF,
// NodePostfix and NodePrimary call each other from the loosest binding to the tightest, and
// NodePrimary returns to NodeE for brackets and to NodeCall for function names. Each expects its
// first token already in InputType and returns an index into FNodes, or -1 for a missing value.
// Call arguments lie in FArgs, so Evaluate needs only the two arrays. FAborted, set when nesting
// goes too deep, ends the loops on every level.
bool IsSumOperator(TInput T) {
  return T == itPlus || T == itMinus || T == itLess || T == itGreater || T == itEqual;
}
bool IsOpenBracket(TInput T) {
  return T == itLeftParenthesis || T == itLeftSquareBracket || T == itLeftCurlyBracket;
}
bool IsCloseBracket(TInput T) {
  return T == itRightParenthesis || T == itRightSquareBracket || T == itRightCurlyBracket;
}
// Sum operators count because NodeE accepts one without a left operand. NodeCall relies on NodeE
// consuming at least one of these tokens, or its argument loop would not advance.
bool StartsExpression(TInput T) {
  return T == itInteger || T == itReal || T == itIdent || T == itNotSign || IsOpenBracket(T) || IsSumOperator(T);
}

// The operators resolve to registered functions; the registry only grows, so the first entry
// found for a name stays the one any later lookup would find.
struct TOperators {
  const TFunction *Plus, *Minus, *Less, *LessOrEqual, *Greater, *GreaterOrEqual, *Equal, *Mul, *Div, *Power,
      *Not, *Fact;
};
const TOperators& Operators() {
  // The lookups run once, on the first call, so the functions must be registered before the first
  // expression is read.
  static const TOperators ops = {
      FindFunction("Plus", 2),    FindFunction("Minus", 2), FindFunction("Less", 2), FindFunction("LessOrEqual", 2),
      FindFunction("Greater", 2), FindFunction("GreaterOrEqual", 2), FindFunction("Equal", 2),
      FindFunction("Mul", 2),     FindFunction("Div", 2),   FindFunction("Power", 2), FindFunction("not", 1),
      FindFunction("fact", 1)};
  return ops;
}

}  // namespace

// A refused entry takes back its own increment, so LeaveNesting belongs only after a true result.
bool TDParser::EnterNesting() {
  if (FAborted) return false;
  if (++FDepth <= MaxNestingDepth) return true;
  --FDepth;
  if (Messages && !FTerminated)
    Messages->Add(0, LinesL, StartBufRI - LineStart < 0 ? 0 : StartBufRI - LineStart,
                  BufRI - LineStart < 0 ? 0 : BufRI - LineStart,
                  "Expression nested too deeply (more than " + std::to_string(MaxNestingDepth) + " levels)", mlError);
  ++ProblemCount;
  FAborted = true;  // the reading ends here and returns the default
  // NodePrimary tests for a closing bracket without asking FAborted; the end token keeps it from
  // reading on.
  InputType = itEOI;
  return false;
}

int32_t TDParser::NumberNode(long double Value) {
  TNode n;
  n.Num = Value;
  FNodes.push_back(n);
  return int32_t(FNodes.size() - 1);
}

// Copies the arguments into one contiguous run of FArgs, so the caller may reuse its array at
// once. The name must not be empty, since Evaluate takes an empty Operation for a number.
int32_t TDParser::CallNode(const char* Name, const TFunction* Func, const int32_t* Args, int32_t Count) {
  TNode n;
  std::strncpy(n.Operation, Name, sizeof n.Operation - 1);
  n.Func = Func;
  n.ArgCount = Count;
  n.FirstArg = int32_t(FArgs.size());
  FArgs.insert(FArgs.end(), Args, Args + Count);
  FNodes.push_back(n);
  return int32_t(FNodes.size() - 1);
}

// Comparison and sum, left-associative. A leading operator has no left operand (an empty value).
int32_t TDParser::NodeE() {
  if (!EnterNesting()) return -1;
  const TOperators& ops = Operators();
  int32_t left = -1;
  if (!IsSumOperator(InputType)) left = NodeT();
  while (!FAborted && IsSumOperator(InputType)) {
    const TInput op = InputType;
    ReadInput();
    const char* name;
    const TFunction* func;
    if (op == itPlus) {
      name = "Plus", func = ops.Plus;
    } else if (op == itMinus) {
      name = "Minus", func = ops.Minus;
    } else if (op == itEqual) {
      name = "Equal", func = ops.Equal;
    } else if (InputType == itEqual) {
      // "<=" and ">=" arrive as two tokens; op still holds the first, and this consumes the
      // second.
      ReadInput();
      if (op == itLess)
        name = "LessOrEqual", func = ops.LessOrEqual;
      else
        name = "GreaterOrEqual", func = ops.GreaterOrEqual;
    } else if (op == itLess) {
      name = "Less", func = ops.Less;
    } else {
      name = "Greater", func = ops.Greater;
    }
    const int32_t args[2] = {left, NodeT()};
    // The result becomes the next left operand: "1-2-3" is Minus(Minus(1,2),3). Comparisons share
    // this level, so "1<2+3" is Plus(Less(1,2),3).
    left = CallNode(name, func, args, 2);
  }
  LeaveNesting();
  return left;
}

// Product: "*", "/" and any name of a function taking two or any number of arguments.
int32_t TDParser::NodeT() {
  const TOperators& ops = Operators();
  int32_t left = NodeF();
  while (!FAborted) {
    const char* name;
    const TFunction* func;
    if (InputType == itMul) {
      name = "Mul", func = ops.Mul;
    } else if (InputType == itDiv) {
      name = "Div", func = ops.Div;
    } else if (InputType == itIdent) {
      // Lets a function name stand between its operands: "7 mod 3" becomes mod(7,3). Any other
      // name stays unread for the caller.
      func = FindFunction(Id, 2);
      if (!func || (func->ArgCount != 2 && func->ArgCount != -1)) break;
      // Taken from the registry entry, because the ReadInput below replaces Id.
      name = func->Name.c_str();
    } else {
      break;
    }
    ReadInput();
    const int32_t args[2] = {left, NodeF()};
    left = CallNode(name, func, args, 2);
  }
  return left;
}

// One power: "2^3^2" reads 2^3 and leaves "^2".
int32_t TDParser::NodeF() {
  int32_t left = NodePostfix();
  if (!FAborted && (InputType == itPower || InputType == itPower2)) {
    ReadInput();
    // The exponent comes from NodePostfix, which accepts no sign, so a negative one needs
    // brackets: "2^(-1)".
    const int32_t args[2] = {left, NodePostfix()};
    left = CallNode("Power", Operators().Power, args, 2);
  }
  return left;
}

int32_t TDParser::NodePostfix() {
  int32_t node = NodePrimary();
  // Repeated signs nest: "3!!" is fact(fact(3)) = 720. A missing operand (-1) ends the loop at
  // once.
  while (node >= 0 && !FAborted && InputType == itExclamation) {
    ReadInput();
    node = CallNode("fact", Operators().Fact, &node, 1);
  }
  return node;
}

int32_t TDParser::NodePrimary() {
  switch (InputType) {
    case itInteger:
    case itReal: {
      // The value must be stored before ReadInput moves on to the next token.
      int32_t n = NumberNode(InReal);
      ReadInput();
      return n;
    }
    case itLeftParenthesis:
    case itLeftSquareBracket:
    case itLeftCurlyBracket: {
      ++BracketDepth;
      ReadInput();
      int32_t n = NodeE();
      // Any closing bracket ends the inner expression.
      if (IsCloseBracket(InputType)) {
        --BracketDepth;
        ReadInput();
      }
      return n;
    }
    case itNotSign: {
      ReadInput();
      // This branch recurses without passing through NodeE, so it has to count its own depth. It
      // takes just a primary, so a following "!" or "^" applies to the complemented value.
      if (!EnterNesting()) return -1;
      int32_t inner = NodePrimary();
      LeaveNesting();
      return CallNode("not", Operators().Not, &inner, 1);
    }
    case itIdent: {
      if (SameTextAscii(Id, "NIL")) {
        ReadInput();
        return NumberNode(0);
      }
      // Here only the name matters; NodeCall looks it up again with the real argument count.
      const TFunction* f = FindFunction(Id, -1);
      if (!f) {
        AddMes(pmUndeclared, Id);
        ReadInput();
        return -1;
      }
      return NodeCall(f);
    }
    default: AddMes(pmExpressionExpected, Id); return -1;
  }
}

// A function name followed by nothing (no arguments) or by a bracket with arguments separated by
// "," or ";" and a closing bracket.
int32_t TDParser::NodeCall(const TFunction* First) {
  const std::string name = First->Name;
  // Peeks at the text without consuming it, so the name is still the current token in both
  // branches.
  if (!NextIsOpenBracket()) {
    const TFunction* f = FindFunction(name, 0);
    if (!f) AddMes(pmParameterCount, "0");
    ReadInput();
    return f ? CallNode(name.c_str(), f, nullptr, 0) : -1;
  }
  ReadInput();  // the bracket
  ++BracketDepth;
  ReadInput();
  // Nested calls share FArgStack, each owning the part above its base. In "power(2;log(2;8))" the
  // inner call starts at base 1 and cuts the stack back to 1, leaving the outer 2 in place.
  const size_t base = FArgStack.size();
  bool closed = false;
  while (!FAborted) {
    if (IsCloseBracket(InputType)) {
      closed = true;
      break;
    }
    if (InputType == itEOI) {
      AddMes(pmExpected, "')', ',' or expression", Id);
      break;
    }
    if (InputType == itComma || InputType == itSemicolon) {
      // A separator is just skipped, so an empty place adds no argument: "f(1;;2)" passes two.
      ReadInput();
    } else if (StartsExpression(InputType)) {
      int32_t arg = NodeE();
      FArgStack.push_back(arg);
    } else {
      AddMes(pmExpressionExpected, Id);
      // Consuming the unexpected token keeps the loop moving.
      ReadInput();
    }
  }
  const int32_t count = int32_t(FArgStack.size() - base);
  // The count selects the function. After an abort the lookup is skipped, so no message about the
  // count follows.
  const TFunction* f = FAborted ? nullptr : FindFunction(name, count);
  if (!f && !FAborted) AddMes(pmParameterCount, std::to_string(count));
  if (closed) {
    --BracketDepth;
    ReadInput();
  }
  int32_t node = f ? CallNode(name.c_str(), f, FArgStack.data() + base, count) : -1;
  FArgStack.resize(base);
  return node;
}

bool TDParser::NextIsOpenBracket() const {
  int32_t i = BufRI;
  while (i < BufRC) {
    TCharType t = ClassOf(CharAt(i));
    // Line ends count as blanks unless EnableReturn makes them significant.
    if (t != ctBlank && !(t == ctReturn && !EnableReturn)) break;
    ++i;
  }
  const char32_t c = CharAt(i);
  return c == '(' || c == '[' || c == '{';
}

// Uses the blank rule of NextIsOpenBracket from the current reading position; an empty rest counts
// as blank.
bool TDParser::RestIsBlank() const {
  for (int32_t i = BufRI; i < BufRC; ++i) {
    TCharType t = ClassOf(CharAt(i));
    if (t != ctBlank && !(t == ctReturn && !EnableReturn)) return false;
  }
  return true;
}

// Post-order evaluation with explicit stacks, so that long operator chains and deep trees cost
// no native stack.
TVector TDParser::Evaluate(int32_t Node) {
  if (Node < 0 || Node >= int32_t(FNodes.size())) return {};
  if (!FNodes[size_t(Node)].Operation[0]) return One(FNodes[size_t(Node)].Num);
  // A node in progress; Next is the position of its next argument to evaluate.
  struct TFrame {
    int32_t Node;
    int32_t Next;
  };
  std::vector<TFrame> frames;
  std::vector<TVector> values;
  frames.push_back({Node, 0});
  while (!frames.empty()) {
    const size_t top = frames.size() - 1;
    const TNode& n = FNodes[size_t(frames[top].Node)];
    if (!n.Operation[0]) {
      values.push_back(One(n.Num));
      frames.pop_back();
      continue;
    }
    if (frames[top].Next < n.ArgCount) {
      // Next advances before the push below, which may move the frames in memory.
      const int32_t child = FArgs[size_t(n.FirstArg + frames[top].Next++)];
      if (child < 0)
        values.emplace_back();
      else
        frames.push_back({child, 0});
      continue;
    }
    // The last ArgCount values are this node's arguments, in order. For "1-2*3" the stack goes 1;
    // 1,2,3; 1,6; and finally -5.
    const size_t first = values.size() - size_t(n.ArgCount);
    TVector result = CallFunction(n.Func, values.data() + first, n.ArgCount);
    values.resize(first);
    values.push_back(std::move(result));
    frames.pop_back();
  }
  return std::move(values.back());
}
