/*
 * Builds the lookup tables that turn formula text into numeric token ids: names to ids, function
 * ids to argument counts, and characters to classes. Four groups of constant rows feed one
 * FormulaKeywordTable, and a 128-entry array gives the lexer the class by which it picks a branch
 * for a character. Both are function-local statics, filled on the first call and only read after
 * that, so callers need no set-up order. Two small converters stand beside them, one from period
 * names to period codes and one from two hex digits to a byte value.
 */
#include "formula/FormulaKeywords.h"

#include <array>

namespace {

// Several rows may share an id, as "c" and "close" do with 9522, but a name should stand once:
// loading keeps the first row of a repeated name.
struct FormulaKeywordsEntry {
  const char16_t* name;
  int id;
};

// Operators, punctuation and line attributes.
constexpr FormulaKeywordsEntry kOperatorsAndAttributes[] = {
    {u"*", 6001},           {u"/", 6002},           {u"*-", 6003},          {u"/-", 6004},
    {u"+", 5001},           {u"-", 5002},           {u">", 4001},           {u"<", 4002},
    {u">=", 4005},          {u"<=", 4006},          {u"=", 4008},           {u"and", 3001},
    {u"or", 2001},          {u")", 9002},           {u"(", 9001},           {u",", 9005},
    {u":", 1001},           {u":=", 1002},          {u"!=", 4009},          {u"><", 4009},
    {u"<>", 4009},          {u"volstick", 9010},    {u"stick", 9011},       {u"circledot", 9012},
    {u"linestick", 9013},   {u"crossdot", 9014},    {u"colorstick", 9015},  {u"buycase", 9016},
    {u"sellcase", 9017},    {u"pointdot", 9012},    {u"colorred", 9100},    {u"colorgreen", 9101},
    {u"colorblue", 9102},   {u"coloryellow", 9103}, {u"colororange", 9104}, {u"colorpurple", 9105},
    {u"colorblack", 9106},  {u"colorwhite", 9107},  {u"colormagenta", 9108}, {u"colorcyan", 9109},
    {u"linethick1", 9300},  {u"linethick2", 9301},  {u"linethick3", 9302},  {u"linethick4", 9303},
    {u"linethick5", 9304},  {u"linethick6", 9305},  {u"linethick7", 9306},  {u"linedot", 9350},
};

// Data words: the values fetched from the bars.
constexpr FormulaKeywordsEntry kDataWords[] = {
    {u"open", 9521},         {u"o", 9521},           {u"close", 9522},        {u"c", 9522},
    {u"high", 9523},         {u"h", 9523},           {u"low", 9524},          {u"l", 9524},
    {u"advance", 9525},      {u"weekday", 9526},     {u"day", 9527},          {u"month", 9528},
    {u"year", 9529},         {u"hour", 9530},        {u"minute", 9531},       {u"amount", 9532},
    {u"vol", 9533},          {u"volume", 9533},      {u"v", 9533},            {u"isup", 9534},
    {u"isdown", 9535},       {u"isequal", 9536},     {u"decline", 9537},      {u"capital", 9538},
    {u"indexo", 9541},       {u"indexc", 9542},      {u"indexh", 9543},       {u"indexl", 9544},
    {u"indexv", 9545},       {u"indexa", 9546},      {u"indexdec", 9547},     {u"indexadv", 9548},
    {u"buyvol", 9550},       {u"sellvol", 9551},     {u"isbuyorder", 9552},   {u"activebuyvol", 9553},
    {u"activesellvol", 9554}, {u"time", 9560},       {u"date", 9561},         {u"volunit", 9580},
};

struct Function {
  const char16_t* name;
  int id;
  int arguments;
};

constexpr Function kBuiltInFunctions[] = {
    {u"max", 8001, 2},     {u"abs", 8002, 1},    {u"exp", 8003, 1},     {u"min", 8004, 2},
    {u"mod", 8005, 2},     {u"reverse", 8006, 1}, {u"if", 8007, 3},     {u"ln", 8008, 1},
    {u"not", 8009, 1},     {u"sgn", 8010, 1},    {u"log", 8011, 1},     {u"pow", 8012, 2},
    {u"sqrt", 8013, 1},    {u"avedev", 8030, 2}, {u"count", 8031, 2},   {u"cross", 8032, 2},
    {u"devsq", 8033, 2},   {u"ema", 8034, 2},    {u"hhv", 8035, 2},     {u"llv", 8036, 2},
    {u"sar", 8037, 3},     {u"sarturn", 8038, 3}, {u"ref", 8039, 2},    {u"ma", 8040, 2},
    {u"std", 8041, 2},     {u"stdp", 8042, 2},   {u"sum", 8043, 2},     {u"varp", 8044, 2},
    {u"var", 8045, 2},     {u"sma", 8046, 3},    {u"sumbars", 8047, 2}, {u"bidprice", 8048, 1},
    {u"bidvol", 8049, 1},  {u"askprice", 8050, 1}, {u"askvol", 8051, 1}, {u"finance", 8052, 1},
    {u"dynainfo", 8053, 1},
};

// The extended functions in id order from 8400; a null name is an id no function has.
struct Extended {
  const char16_t* name;
  int arguments;
};
// The id is 8400 plus the row's position, so new rows go at the end; one put in or taken out
// earlier shifts the ids behind it. Counting from 0, "deployref" stands at 50 to match kDeployRef,
// 8450, and "partline" at 64 to match kPartLine, 8464.
constexpr Extended kExtendedFunctions[] = {
    {u"beeline", 5},       {u"radial", 5},        {u"wirebar", 5},      {u"backset", 2},
    {u"barscount", 1},     {u"barslast", 1},      {u"barssince", 1},    {u"dma", 2},
    {u"hhvbars", 2},       {u"llvbars", 2},       {u"zig2", 2},         {u"peak2", 3},
    {u"peakbars2", 3},     {u"trough2", 3},       {u"troughbars2", 3},  {u"forcast", 2},
    {u"slope", 2},         {u"upward", 2},        {u"downward", 2},     {u"slowupcross", 3},
    {u"slowdowncross", 3}, {u"floatpercent", 1},  {u"floattype", 1},    {u"valueday", 3},
    {u"selfadd", 3},       {u"sin", 1},           {u"cos", 1},          {u"tan", 1},
    {u"asin", 1},          {u"acos", 1},          {u"atan", 1},         {u"backset2", 2},
    {u"towervalue", 1},    {u"intpart", 1},       {u"floatcommerce", 3}, {u"reflast", 2},
    {u"refbegin", 2},      {u"valueaverage", 3},  {u"floatcommercetype", 3}, {u"zig", 2},
    {u"peak", 3},          {u"peakbars", 3},      {u"trough", 3},       {u"troughbars", 3},
    {u"winner", 1},        {u"cost", 1},          {u"drawicon", 3},     {u"drawline", 5},
    {u"drawtext", 3},      {u"extdata", 1},       {u"deployref", 4},    {u"deploysum", 2},
    {u"deploywin", 4},     {u"polyline", 2},      {u"stickline", 5},    {nullptr, 0},
    {u"polylinevalue", 3}, {u"polylinetime", 3},  {u"between", 3},      {u"ceiling", 1},
    {u"filter", 2},        {u"floor", 1},         {u"longcross", 3},    {u"range", 3},
    {u"partline", 21},     {u"rgb", 3},
};

// Names go in as the rows spell them, in lower case, and FindKeyword does no folding: "ma" gives
// 8040, "MA" gives 0. Operators and data words get no argument count, so ArgumentCount answers 0
// for them.
FormulaKeywordTable BuildTable() {
  FormulaKeywordTable t;
  t.keywords.reserve(300);
  for (const FormulaKeywordsEntry& e : kOperatorsAndAttributes) t.keywords.emplace(e.name, e.id);
  for (const FormulaKeywordsEntry& e : kDataWords) t.keywords.emplace(e.name, e.id);
  for (const Function& f : kBuiltInFunctions) {
    t.keywords.emplace(f.name, f.id);
    t.argumentCounts.emplace(f.id, f.arguments);
  }
  int id = 8400;
  for (const Extended& f : kExtendedFunctions) {
    if (f.name) {
      t.keywords.emplace(f.name, id);
      t.argumentCounts.emplace(id, f.arguments);
    }
    // Counted for the null row as well: it uses up 8455, so "polylinevalue" after it gets 8456.
    ++id;
  }
  // A second name of TROUGHBARS2, with its three arguments.
  t.keywords.emplace(u"winnertype", 8414);
  return t;
}

// Marks the whole array as name characters and then overwrites the exceptions, so the fill must
// come first. A character in none of the lists, such as "%", stays a name character.
std::array<std::uint8_t, 128> BuildCharClasses() {
  std::array<std::uint8_t, 128> c{};
  c.fill(kCharName);
  c[u'{'] = c[u'}'] = kCharBrace;
  for (char16_t ch : std::u16string_view(u" \n\t\r")) c[ch] = kCharBlank;
  for (char16_t ch = u'0'; ch <= u'9'; ++ch) c[ch] = kCharNumber;
  c[u'.'] = kCharNumber;
  for (char16_t ch : std::u16string_view(u"+-*/>,<=)(!:")) c[ch] = kCharOperator;
  c[u'"'] = kCharReference;
  c[u'\''] = kCharText;
  return c;
}

}  // namespace

// The bound check keeps wider characters, Chinese ones for example, out of the 128-entry array;
// they count as name characters, so a line can have a Chinese name.
int FormulaKeywordTable::CharClassOf(char16_t ch) {
  static const std::array<std::uint8_t, 128> classes = BuildCharClasses();
  return ch < 128 ? int(classes[ch]) : int(kCharName);
}

const FormulaKeywordTable& InitFormulaKeywordTable() {
  static const FormulaKeywordTable table = BuildTable();
  return table;
}

// Folds only A-Z before an exact comparison: "MIN5" becomes "min5" and gives 1, while "min" gives
// 0. No row has the code 0, which leaves it free to mean "no period".
int PeriodCodeOfName(std::u16string_view name) {
  static constexpr FormulaKeywordsEntry kPeriods[] = {
      {u"hsdata", 25}, {u"min1", 35}, {u"min5", 1}, {u"min15", 2}, {u"min30", 3},
      {u"min60", 4},   {u"day", 5},   {u"week", 6}, {u"month", 7}, {u"year", 8},
  };
  std::u16string lower(name);
  for (auto& ch : lower)
    if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch + 32);
  for (const FormulaKeywordsEntry& p : kPeriods)
    if (lower == p.name) return p.id;
  return 0;
}

// Only the first two characters count: "ff8000" gives 15 * 16 + 15 = 255. To read the next byte,
// pass the text from its third character on.
int HexByteOfText(std::u16string_view text) {
  if (text.size() < 2) return 0;
  auto digit = [](char16_t ch) { return (ch >= u'0' && ch <= u'9') ? int(ch - u'0') : int(ch) - 87; };
  return digit(text[0]) * 16 + digit(text[1]);
}
