// Reading plain numbers and an expression, beside strtold of the same numbers and beside
// muparser setting and evaluating the same expression.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cstdlib>
#include <string>

#include "numbers/numtext.h"
#include "numbers/readers.h"

namespace {

void ReadNumber(benchmark::State& State, const char* Text) {
  TParserMessages messages;
  for (auto _ : State) {
    long double v = TextToExtended(Text, nsIO, &messages, -1e300L, 0, 1e300L);
    benchmark::DoNotOptimize(v);
  }
  if (messages.Count()) State.SkipWithError("messages");
  State.SetItemsProcessed(State.iterations());
}

void Strtold(benchmark::State& State, const char* Text) {
  for (auto _ : State) {
    char* end;
    long double v = std::strtold(Text, &end);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(end);
  }
  State.SetItemsProcessed(State.iterations());
}

// The reader builds its parser, tree and values afresh for every text.
void ReadExpression(benchmark::State& State) {
  TParserMessages messages;
  for (auto _ : State) {
    long double v = TextToExtended("Avg(1; 2; 3) * 2", nsIO, &messages, -1e300L, 0, 1e300L);
    benchmark::DoNotOptimize(v);
  }
  if (messages.Count()) State.SkipWithError("messages");
  State.SetItemsProcessed(State.iterations());
}

// muparser keeps its parser object; each iteration sets the text and evaluates it.
void MuparserSetAndEval(benchmark::State& State) {
  mu::Parser parser;
  parser.SetArgSep(';');
  const std::string text = "avg(1; 2; 3) * 2";
  for (auto _ : State) {
    parser.SetExpr(text);
    double v = parser.Eval();
    benchmark::DoNotOptimize(v);
  }
  if (parser.Eval() != 4) State.SkipWithError("muparser result");
  State.SetItemsProcessed(State.iterations());
}

void WriteSize(benchmark::State& State) {
  int64_t bytes = 1536;
  for (auto _ : State) {
    std::string s = SizeToText(bytes, 1);
    benchmark::DoNotOptimize(s);
  }
  State.SetItemsProcessed(State.iterations());
}

}  // namespace

BENCHMARK_CAPTURE(ReadNumber, plain_40, "40");
BENCHMARK_CAPTURE(Strtold, plain_40, "40");
BENCHMARK_CAPTURE(ReadNumber, grouped_1_234_5, "1,234.5");
BENCHMARK_CAPTURE(ReadNumber, plain_1234_5, "1234.5");
BENCHMARK_CAPTURE(Strtold, plain_1234_5, "1234.5");
BENCHMARK(ReadExpression);
BENCHMARK(MuparserSetAndEval);
BENCHMARK(WriteSize);

BENCHMARK_MAIN();
