// The function registry: a hash table keyed by the upper-cased name, entries of one name chained
// in registration order, filled with the standard groups on first use.
#include <deque>
#include <memory>

#include "core/exceptions.h"
#include "numbers/functions.h"

TVector VariableX;

namespace {

// Folds ASCII letters only. HashName and SameName must both use this folding, or two spellings of
// one name could land in different slots.
char UpChar(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// FNV-1a over the upper-cased bytes.
uint32_t HashName(std::string_view Name) {
  uint32_t h = 2166136261u;
  for (char c : Name) {
    h ^= uint8_t(UpChar(c));
    h *= 16777619u;
  }
  return h;
}

bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (UpChar(A[i]) != UpChar(B[i])) return false;
  return true;
}

// Open-addressed hash table with linear probing. A slot holds the first entry of a name, and
// further entries of that name hang from it through NextSameName, so overloads with other argument
// counts take no slots of their own. The entries live in FEntries; the slots only point at them.
class TFunctionTable {
 public:
  // Room for 10240 names before the table grows.
  TFunctionTable() : FSlots(16384, nullptr) {}

  void Add(const TFunction& Entry) {
    FEntries.push_back(Entry);
    TFunction* e = &FEntries.back();
    // The copied entry may carry a link from elsewhere; as the new end of its chain it must have
    // none.
    e->NextSameName = nullptr;
    size_t i = Probe(e->Name);
    if (FSlots[i]) {
      // Append to the chain so that the first registered entry stays first.
      // The chain links point into FEntries, which this table owns and may change.
      TFunction* last = FSlots[i];
      while (last->NextSameName) last = const_cast<TFunction*>(last->NextSameName);
      last->NextSameName = e;
      return;
    }
    FSlots[i] = e;
    // Counts distinct names, not entries. Growing above 70% full keeps empty slots in the table,
    // which Probe needs to end its search for an unknown name.
    if (++FNames * 10 > FSlots.size() * 7) Grow();
  }

  const TFunction* First(std::string_view Name) const { return FSlots[Probe(Name)]; }
  const std::deque<TFunction>& Entries() const { return FEntries; }

 private:
  // Returns the slot that holds Name, or the empty slot where it would go. The mask replaces a
  // modulo and works only while the slot count is a power of two: 16384 at the start, then
  // doubled.
  size_t Probe(std::string_view Name) const {
    size_t mask = FSlots.size() - 1;
    size_t i = HashName(Name) & mask;
    while (FSlots[i] && !SameName(FSlots[i]->Name, Name)) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    std::vector<TFunction*> old(FSlots.size() * 2, nullptr);
    // The swap must come before the loop, because Probe searches FSlots. Only the chain heads are
    // placed again; the entries and their links do not move.
    old.swap(FSlots);
    for (TFunction* e : old)
      if (e) FSlots[Probe(e->Name)] = e;
  }

  std::deque<TFunction> FEntries;  // stable addresses
  std::vector<TFunction*> FSlots;
  size_t FNames = 0;
};

TFunctionTable& Table() {
  static std::unique_ptr<TFunctionTable> table;
  // The pointer is set before the groups register: a registration through AddFunction calls
  // Table() again, and that inner call has to find the table instead of starting another.
  if (!table) {
    table = std::make_unique<TFunctionTable>();
    // The standard functions, in their six passes.
    RegisterArithmeticFunctions();
    RegisterLogicFunctions();
    RegisterGoniometricFunctions();
    RegisterStatisticsFunctions();
    RegisterPhysicsFunctions();
    RegisterChessFunctions();
  }
  return *table;
}

TFunction MakeEntry(const std::string& Group, const std::string& Name, int32_t ArgCount,
                    const std::string& Description) {
  TFunction f;
  f.Name = Name;
  f.Group = Group;
  f.ArgCount = ArgCount;
  f.Description = Description;
  return f;
}

}  // namespace

void AddFunction(const std::string& Group, const std::string& Name, TFunc0 Address, const std::string& Description) {
  TFunction f = MakeEntry(Group, Name, 0, Description);
  // The pointer member set here must match the ArgCount given to MakeEntry, since CallFunction
  // picks the member by ArgCount alone.
  f.Address.F0 = Address;
  Table().Add(f);
}
void AddFunction(const std::string& Group, const std::string& Name, TFunc1 Address, const std::string& Description) {
  TFunction f = MakeEntry(Group, Name, 1, Description);
  f.Address.F1 = Address;
  Table().Add(f);
}
void AddFunction(const std::string& Group, const std::string& Name, TFunc2 Address, const std::string& Description) {
  TFunction f = MakeEntry(Group, Name, 2, Description);
  f.Address.F2 = Address;
  Table().Add(f);
}
void AddFunction(const std::string& Group, const std::string& Name, TFunc3 Address, const std::string& Description) {
  TFunction f = MakeEntry(Group, Name, 3, Description);
  f.Address.F3 = Address;
  Table().Add(f);
}
void AddFunction(const std::string& Group, const std::string& Name, TFuncN Address, const std::string& Description) {
  // An ArgCount of -1 marks a function that takes any number of arguments.
  TFunction f = MakeEntry(Group, Name, -1, Description);
  f.Address.FN = Address;
  Table().Add(f);
}
void AddFunction(const TFunction& Entry) { Table().Add(Entry); }

const TFunction* FindFunction(std::string_view Name, int32_t ArgCount) {
  const TFunction* f = Table().First(Name);
  // A requested count of -1 accepts whichever entry was registered first, and a first entry with
  // ArgCount -1 accepts every count. Otherwise the chain is searched for the exact count, and
  // nullptr means there is none.
  if (!f || ArgCount == -1 || f->ArgCount == -1) return f;
  while (f && f->ArgCount != ArgCount) f = f->NextSameName;
  return f;
}

// A null entry or a null function pointer gives an empty vector. Arguments missing for a fixed
// count are passed as empty vectors, and surplus ones are ignored.
TVector CallFunction(const TFunction* Entry, const TVector* Args, int32_t Count) {
  if (!Entry) return {};
  static const TVector empty;
  auto arg = [&](int32_t i) -> const TVector& { return i < Count ? Args[i] : empty; };
  switch (Entry->ArgCount) {
    case 0: return Entry->Address.F0 ? Entry->Address.F0() : TVector();
    case 1: return Entry->Address.F1 ? Entry->Address.F1(arg(0)) : TVector();
    case 2: return Entry->Address.F2 ? Entry->Address.F2(arg(0), arg(1)) : TVector();
    case 3: return Entry->Address.F3 ? Entry->Address.F3(arg(0), arg(1), arg(2)) : TVector();
    // The second argument is the last index, not the count: three arguments pass 2, none pass -1.
    case -1: return Entry->Address.FN ? Entry->Address.FN(Args, Count - 1) : TVector();
    default: throw Exception("Invalid number of function arguments.");
  }
}

void CallFunction(std::string_view Name, const std::vector<TVector>& Arguments, TVector& Result) {
  Result = CallFunction(FindFunction(Name, int32_t(Arguments.size())), Arguments.data(), int32_t(Arguments.size()));
}

// Gives the entries in registration order. The pointers stay valid when more functions are added,
// because appending to a deque does not move its elements.
std::vector<const TFunction*> RegisteredFunctions() {
  std::vector<const TFunction*> r;
  for (const auto& e : Table().Entries()) r.push_back(&e);
  return r;
}
