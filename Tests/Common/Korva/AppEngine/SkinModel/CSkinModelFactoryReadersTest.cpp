/*
 * Drives the skin model factory's attribute readers directly, with no document parsed, and checks
 * what they leave in links, descriptions, converters and the log. The fixture joins a log, a
 * parser, a model and a factory. A test builds a set of attributes, hands it to one reader and
 * then looks at the object it filled or at the parameter the reader put into the model. Whether
 * such a parameter exists depends on the model's exposure, so identifiers are added there before
 * the reader is called. The last two tests need no fixture, because the multiplexing functions
 * they call are static and depend on the attributes alone.
 */
#include "Korva/AppEngine/SkinModel/CSkinModelFactory.h"

#include "Korva/AppEngine/Attributes/ObjectInfoAttributes.h"
#include "Korva/AppEngine/SkinModel/CSkinModel.h"
#include "Korva/AppEngine/SkinParser/CSkinParser.h"
#include "Korva/Containers/CNamedAttributes.h"
#include "Korva/Containers/IConstValueIterator.h"
#include "Korva/Core/Values/IRefreshTime.h"
#include "Korva/CoreUtilities/CMemMessageLog.h"
#include "Korva/DataModel/CObjectInfo.h"
#include "Korva/DataModel/DataModelIds.h"
#include "Korva/DataModel/Objects/Links/CCaptureParamLink.h"
#include "Korva/DataModel/Objects/Actions/CAction.h"
#include "Korva/DataModel/Objects/Text/CParamDataToText.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Objects/Properties/IDynamicPropertyValueLoader.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/DataModel/Objects/Text/CParamValueToText.h"
#include "Korva/Core/Events/CEventProvider.h"
#include "Korva/Core/Values/TIValue.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Compositions/TNFunctionsAggregate.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>
#include <string>

namespace Korva::AppEngine {
namespace {
// The names are stored as given, so a test writes the prefix itself and can mix prefixed and bare
// names in one set.
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
  Containers::CNamedAttributes attributes;
  for (const auto& [name, value] : pairs)
    attributes.SetValue(name, value);
  return attributes;
}

// Gives an empty set both for an object without a metadata factory and for a factory without
// names. A set makes the comparison independent of the order in which the names come.
std::set<std::string> MetadataNames(const DataModel::IConstObjectInfo& info)
{
  std::set<std::string> names;
  auto* metadata = const_cast<Runtime::IClonableNamedObjectsFactory*>(info.GetMetadata());
  if (metadata == nullptr)
    return names;
  // The iterator is handed to the caller, hence the unique_ptr.
  const std::unique_ptr<Containers::IConstValueIterator<const char*>> iterator(metadata->CreateNamesIterator());
  for (iterator->Start(); !iterator->IsDone(); iterator->Next())
    names.insert(iterator->GetCurrent());
  return names;
}

// Starts at 30, the time that the default of the refresh time parameter is later compared with.
struct CRefresh : Core::IRefreshTime
{
  void SetRefreshTime(int ms) override { time = ms; }
  int GetRefreshTime() override { return time; }
  int time = 30;
};

// Members are destroyed in reverse order: the factory goes before the model, log and parser it was
// given, and the model before link and refresh, which the parameters it holds read and write.
class CSkinModelFactoryReadersTest : public ::testing::Test
{
protected:
  // Null stands for both an unknown identifier and an object without that interface. GetInterface
  // returns an untyped pointer, so the cast has to name the type that belongs to the id.
  DataModel::ICaptureParam* Param(const char* id)
  {
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
    return object != nullptr
               ? static_cast<DataModel::ICaptureParam*>(object->GetInterface(DataModel::Ids::kICaptureParam))
               : nullptr;
  }

  DataModel::Objects::CCaptureParamLink link;
  CRefresh refresh;
  CoreUtilities::CMemMessageLog log;
  CSkinParser parser{&log};
  CSkinModel model{nullptr, nullptr, nullptr, &log};
  CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

TEST_F(CSkinModelFactoryReadersTest, ObjectInfoTakesNameCommentAndOnlyTheMetadataGiven)
{
  struct Case
  {
    Containers::CNamedAttributes attributes;
    std::set<std::string> metadata;
  };
  // The rows pin down what counts as given: "never" leaves no locked entry, and an empty
  // persistence_context leaves none either, while "0" for persistent_when_default is kept. In the
  // last row the bare "locked" is ignored because the reader looks under "p.". Entries are stored
  // without the prefix.
  const std::vector<Case> cases = {
      {Attributes({{"p.name", "Gain"}, {"p.comment", "How loud"}}), {}},
      {Attributes({{"p.locked", "always"}}), {"locked"}},
      {Attributes({{"p.locked", "never"}}), {}},
      {Attributes({{"p.locked", "true"}, {"p.lock_context", "presets"}}), {"locked", "lock_context"}},
      {Attributes({{"p.persistence_context", ""}, {"p.persistent_when_default", "0"}}), {"persistent_when_default"}},
      {Attributes({{"p.persistence_context", "Undo"}, {"locked", "always"}}), {"persistence_context"}},
  };
  for (const Case& c : cases)
  {
    DataModel::CObjectInfo info;
    // A marker that must survive when the attributes hold no name, which shows that an absent name
    // is not written as an empty one.
    info.SetName("before");
    EXPECT_TRUE(ReadObjectInfoAttributes(info, c.attributes, "p."));
    EXPECT_EQ(MetadataNames(info), c.metadata);
    // One row alone has a name, so its texts can be written out here.
    if (c.attributes.GetValue("p.name") != nullptr)
    {
      EXPECT_STREQ(info.GetName(), "Gain");
      EXPECT_STREQ(info.GetDescription(), "How loud");
    }
    else
      EXPECT_STREQ(info.GetName(), "before");
  }
}

TEST_F(CSkinModelFactoryReadersTest, AnActionTakesItsSwitchNameCommentAndMetadata)
{
  DataModel::Objects::CAction action;
  EXPECT_TRUE(factory.ReadActionAttributes(
      action, Attributes({{"enabled", "0"}, {"name", "Go"}, {"comment", "Starts"}, {"locked", "always"}})));
  EXPECT_FALSE(action.IsEnabled());
  EXPECT_STREQ(action.GetInfo().GetName(), "Go");
  EXPECT_STREQ(action.GetInfo().GetDescription(), "Starts");
  // The name and comment go into the info itself, which leaves "locked" as the single metadata
  // entry.
  EXPECT_EQ(MetadataNames(action.GetInfo()), std::set<std::string>{"locked"});
  // The action is off at this point, so the second read shows that a value such as "no" really
  // turns it on and does not just leave the switch alone.
  EXPECT_TRUE(factory.ReadActionAttributes(action, Attributes({{"enabled", "no"}})));
  EXPECT_TRUE(action.IsEnabled()) << "only \"false\" or \"0\" switch it off";
}

TEST_F(CSkinModelFactoryReadersTest, FileLoadersAreNamedByRegisteredClassesAndReportedOtherwise)
{
  struct CLoader : DataModel::Objects::IDynamicPropertyValueLoader
  {
    DataModel::Objects::IDynamicPropertyValue* Load(const char*) override { return nullptr; }
  };
  struct CLoaderClass : Runtime::IObjectFactory
  {
    void* CreateObject(const char*, const char*) override
    {
      // The pointer leaves as void*, so it is first converted to the interface it was asked for.
      // Casting it back to that interface then gives the right address whatever the layout of
      // CLoader.
      return static_cast<DataModel::Objects::IDynamicPropertyValueLoader*>(new CLoader());
    }
  } loaderClass;
  constexpr char kClass[] = "{2B3A1C55-0000-4000-8000-55AA55AA55AA}";
  const char* loaderInterface = DataModel::Objects::IDynamicPropertyValueLoader::GetInterfaceId();
  ASSERT_TRUE(Runtime::RegisterObjectFactory(kClass, loaderInterface, &loaderClass));

  DataModel::CObjectInfo info;
  // Four types lead to four attribute names: "*.wav" to p.wav_file_loader, "*.*" to
  // p.ANY_file_loader, "*.aif" to p.aif_file_loader and the bare "raw" to p.raw_file_loader. The
  // third attribute is absent and the fourth names an unregistered class, so two loaders are
  // usable and two are reported.
  const Containers::CNamedAttributes attributes =
      Attributes({{"p.load_file_types", "*.wav;*.*;*.aif;raw"},
                  {"p.wav_file_loader", kClass},
                  {"p.ANY_file_loader", kClass},
                  {"p.raw_file_loader", "{00000000-0000-0000-0000-000000000000}"}});
  // One bad loader makes the result false but does not stop the reading: the type after the
  // missing one is still examined, and the good ones are still stored.
  EXPECT_FALSE(ReadObjectInfoAttributes(info, attributes, "p.", &log));
  ASSERT_EQ(log.GetMessageCount(), 2);
  EXPECT_STREQ(log.GetMessageText(0), "missing p.aif_file_loader attribute");
  EXPECT_STREQ(log.GetMessageText(1), "{00000000-0000-0000-0000-000000000000}: invalid file loader type");

  auto* metadata = const_cast<Runtime::IClonableNamedObjectsFactory*>(info.GetMetadata());
  ASSERT_NE(metadata, nullptr);
  // Loaders are kept under the full attribute name with its prefix, unlike entries such as
  // "locked", which lose theirs.
  for (const char* name : {"p.wav_file_loader", "p.ANY_file_loader"})
  {
    void* loader = metadata->CreateObject(name, loaderInterface, nullptr);
    ASSERT_NE(loader, nullptr) << name;
    // A loader goes back through the factory that made it and is not deleted here.
    EXPECT_TRUE(metadata->ReleaseObject(loader, loaderInterface));
  }
  EXPECT_EQ(metadata->CreateObject("p.aif_file_loader", loaderInterface, nullptr), nullptr);
  // The registration was given the address of a local object, so it is withdrawn before that
  // object goes out of scope.
  Runtime::UnregisterObjectFactory(kClass, loaderInterface);
}

TEST_F(CSkinModelFactoryReadersTest, SettingsAreAppliedAndExposedOnlyWhenTheExposureHoldsThem)
{
  // An exposed identifier is the "id" value, a dot and the attribute's name. The refresh time is
  // left out on purpose: its value must still be applied, but no parameter may appear for it.
  model.GetExposure().Add("l.reverse");
  model.GetExposure().Add("l.enabled");
  const Containers::CNamedAttributes attributes =
      Attributes({{"id", "l"}, {"reverse", "true"}, {"enabled", "yes"}, {"refresh_time_ms", "12"}});
  EXPECT_TRUE(factory.ExposeReverseParam(link, attributes, nullptr));
  EXPECT_TRUE(factory.ExposeEnableParam(link, attributes, nullptr));
  EXPECT_TRUE(factory.ExposeRefreshTimeParam(refresh, attributes));
  EXPECT_TRUE(link.IsReversed());
  EXPECT_TRUE(link.IsEnabled()) << "only \"false\" or \"0\" switch it off";
  EXPECT_EQ(refresh.time, 12);
  EXPECT_EQ(Param("l.refresh_time_ms"), nullptr) << "not in the exposure";

  DataModel::ICaptureParam* reverse = Param("l.reverse");
  ASSERT_NE(reverse, nullptr);
  // With no "reverse.name" attribute the identifier serves as the name.
  EXPECT_STREQ(reverse->GetInfo().GetName(), "l.reverse");
  // The default equals the "true" just applied. The refresh time parameter differs: it keeps the
  // time from before its attribute.
  EXPECT_DOUBLE_EQ(reverse->GetInfo().GetDefault(), 1.0);
  // The text is an array that the caller has to release with delete[].
  char* text = reverse->GetValueAsText();
  EXPECT_STREQ(text, "reverse");
  delete[] text;
  // Writing the parameter changes the link itself, so the two cannot drift apart.
  reverse->SetValue(0.0);
  EXPECT_FALSE(link.IsReversed());

  DataModel::ICaptureParam* enabled = Param("l.enabled");
  ASSERT_NE(enabled, nullptr);
  enabled->SetValue(0.0);
  EXPECT_FALSE(link.IsEnabled());
  text = enabled->GetValueAsText();
  EXPECT_STREQ(text, "disabled");
  delete[] text;

  // Without "id" nothing is exposed, whatever the exposure holds.
  model.GetExposure().Add("*");
  // The link was switched back through its parameter above, so the "1" found under the prefix is
  // what reverses it again. The exposure now holds everything, which leaves the missing "id" as
  // the reason that nothing new appears.
  EXPECT_TRUE(factory.ExposeReverseParam(link, Attributes({{"x_reverse", "1"}}), "x_"));
  EXPECT_TRUE(link.IsReversed());
}

TEST_F(CSkinModelFactoryReadersTest, TheRefreshTimeParameterDefaultsToTheTimeBeforeTheAttribute)
{
  model.GetExposure().Add("t.period");
  const Containers::CNamedAttributes attributes =
      Attributes({{"id", "t"}, {"period", "50"}, {"period.max", "200"}, {"period.name", "Period"}});
  // The third argument names the attribute, and "period.max" and "period.name" then describe the
  // parameter. The time is 30 before the call and 50 after it, which gives a default of 30 and a
  // value of 50.
  EXPECT_TRUE(factory.ExposeRefreshTimeParam(refresh, attributes, "period"));
  DataModel::ICaptureParam* period = Param("t.period");
  ASSERT_NE(period, nullptr);
  EXPECT_EQ(refresh.time, 50);
  EXPECT_DOUBLE_EQ(period->GetInfo().GetDefault(), 30.0);
  EXPECT_DOUBLE_EQ(period->GetInfo().GetMax(), 200.0);
  EXPECT_STREQ(period->GetInfo().GetUnit(), "ms");
  EXPECT_STREQ(period->GetInfo().GetName(), "Period");
  EXPECT_EQ(period->GetInfo().GetType(), DataModel::Objects::kInteger);
  EXPECT_DOUBLE_EQ(period->GetValue(), 50.0);
  period->SetValue(75.0);
  EXPECT_EQ(refresh.time, 75);
  // Changed behind the parameter's back: the next read gives 40, so the value is taken from the
  // object and not from a copy.
  refresh.time = 40;
  EXPECT_DOUBLE_EQ(period->GetValue(), 40.0);
}
// ValueToText allocates the text, so it is copied and then released with delete[], which accepts
// null. A null text and an empty one give the same result.
std::string TextOf(const DataModel::Objects::IConstParamInfo& info, double value)
{
  char* text = nullptr;
  info.GetValueToText()->ValueToText(value, text);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

TEST_F(CSkinModelFactoryReadersTest, AFixedDescriptionTakesItsRangeTextsAndFormat)
{
  struct Case
  {
    Containers::CNamedAttributes attributes;
    double min, max, byDefault;
    double shown;
    std::string text;
    bool warned;
  };
  // An enumeration's maximum follows from its texts: min 1 with "a;b;c" gives 1 + 3 - 1 = 3, the
  // default "c" resolves to 3, and 2 shows as "b". With "off;on" the given maximum 9 is replaced
  // by 0 + 2 - 1 = 1 and a warning is logged. The format "+.2" turns 0.5 into "+0.50", while the
  // refused "%n" leaves one decimal, so 0.26 shows as "0.3".
  const std::vector<Case> cases = {
      {Attributes({{"type", "boolean"}, {"min", "0"}}), 0, 1, 0, 1, "1.0", false},
      {Attributes({{"max", "10"}, {"default", "2.5"}, {"value_format", "+.2"}}), 0, 10, 2.5, 0.5, "+0.50", false},
      {Attributes({{"max", "10"}, {"value_format", "%n"}}), 0, 10, 0, 0.26, "0.3", false},
      {Attributes({{"type", "enumeration"}, {"min", "1"}, {"enum_values", "a;b;c"}, {"default", "c"}}), 1, 3, 3, 2, "b",
       false},
      {Attributes({{"type", "enumeration"}, {"max", "9"}, {"enum_values", "off;on"}}), 0, 1, 0, 1, "on", true},
      {Attributes({{"x_type", "integer"}, {"x_max", "4"}, {"x_value_format", ".0"}}), 0, 4, 0, 3, "3", false},
  };
  for (const Case& c : cases)
  {
    // The log is shared by the rows, and a warning from an earlier one would otherwise count for
    // the next.
    log.Clear();
    DataModel::Objects::CParamInfo info;
    const char* prefix = c.attributes.GetValue("x_type") != nullptr ? "x_" : nullptr;
    // The result is true even for rows that log a warning: a corrected maximum or a refused format
    // does not fail the reading.
    EXPECT_TRUE(factory.ReadParamInfoAttributes(info, c.attributes, prefix));
    EXPECT_DOUBLE_EQ(info.GetMin(), c.min) << c.text;
    EXPECT_DOUBLE_EQ(info.GetMax(), c.max) << c.text;
    EXPECT_DOUBLE_EQ(info.GetDefault(), c.byDefault) << c.text;
    EXPECT_EQ(TextOf(info, c.shown), c.text);
    const bool warned = log.GetMessageCount() > 0 && log.GetMessageType(0) == Core::IMessageLog::kWarning;
    // The row with "%n" expects a warning as well, which its own flag does not say, so the format
    // is looked at too.
    EXPECT_EQ(warned, c.warned || std::string(c.attributes.GetValue("value_format") != nullptr
                                                  ? c.attributes.GetValue("value_format")
                                                  : "") == "%n")
        << c.text;
  }
}

TEST_F(CSkinModelFactoryReadersTest, AnEditableDescriptionFollowsItsTextAndFormatObjects)
{
  // The texts object listens to the description: the model that owns it
  // goes first.
  DataModel::Objects::CParamInfo info;
  // These hide the fixture's model and factory, which outlive the locals of a test body and would
  // therefore still be there after info is gone.
  CSkinModel model(nullptr, nullptr, nullptr, &log);
  CSkinModelFactory factory(&log, &parser, &model, nullptr);
  model.GetExposure().Add("p.enum_values");
  model.GetExposure().Add("p.value_format");
  const Containers::CNamedAttributes attributes =
      Attributes({{"id", "p"}, {"max", "5"}, {"value_format", ".2"}, {"value_format.name", "Format"}});
  ASSERT_TRUE(factory.ReadParamInfoAttributes(info, attributes, nullptr));
  EXPECT_EQ(TextOf(info, 1.5), "1.50");

  // Looks in the local model, which the fixture's Param would miss.
  auto string = [&model](const char* id) {
    Runtime::IDynamicObject* object = model.GetObjects().GetObject(id);
    return object != nullptr
               ? static_cast<DataModel::ICaptureString*>(object->GetInterface(DataModel::Ids::kICaptureString))
               : nullptr;
  };
  DataModel::ICaptureString* format = string("p.value_format");
  ASSERT_NE(format, nullptr);
  EXPECT_STREQ(format->GetValue(), ".2");
  EXPECT_STREQ(format->GetInfo().GetName(), "Format");
  EXPECT_STREQ(format->GetInfo().GetDefault(), ".2");
  // The new format takes effect at once, with no second reading of the attributes.
  format->SetValue("+.3");
  EXPECT_EQ(TextOf(info, 1.5), "+1.500");
  format->SetValue("%s%n");
  EXPECT_STREQ(format->GetValue(), "") << "a text that is no value format is no format at all";
  EXPECT_EQ(TextOf(info, 1.5), "1.5");

  // The object exists although the attributes hold no enum_values: being exposed is enough, and it
  // brings a name of its own.
  DataModel::ICaptureString* texts = string("p.enum_values");
  ASSERT_NE(texts, nullptr);
  EXPECT_STREQ(texts->GetInfo().GetName(), "Enum Values");
  // Three texts from a minimum of 0 move the maximum from 5 to 0 + 3 - 1 = 2.
  texts->SetValue("low;mid;high");
  EXPECT_DOUBLE_EQ(info.GetMax(), 2.0);
  EXPECT_EQ(TextOf(info, 1.0), "mid");
  // Without texts the description falls back to showing numbers, here with one decimal because the
  // format was refused above.
  texts->SetValue("");
  EXPECT_EQ(TextOf(info, 1.0), "1.0");
}
TEST_F(CSkinModelFactoryReadersTest, ContentSetsTheTemplateAndTheFormatOfItsNumbers)
{
  DataModel::Objects::CParamDataToText converter;
  // The bare "content" must lose against the prefixed one, since the prefix is part of the name
  // looked up.
  ASSERT_TRUE(factory.ReadContentAttributes(
      converter, Attributes({{"t_content", "{value} dB"}, {"t_value_format", ".3"}, {"content", "other"}}), "t_"));
  EXPECT_STREQ(converter.GetContent(), "{value} dB");
  EXPECT_STREQ(converter.GetNumberConverter().GetValueFormat(), ".3");
  ASSERT_TRUE(factory.ReadContentAttributes(converter, Attributes({{"t_value_format", "%s"}}), "t_"));
  EXPECT_STREQ(converter.GetContent(), "{value} dB") << "an absent content keeps the template";
  EXPECT_STREQ(converter.GetNumberConverter().GetValueFormat(), ".3") << "a refused format changes nothing";
  // One message over both reads: the refused format is logged although the read still returns
  // true.
  EXPECT_EQ(log.GetMessageCount(), 1);
}

// The current values of a multiple link's inputs.
class CValues : public Containers::IConstIterator<Core::TIConstValue<double>>
{
  // Carries its own event provider because the interface hands out a reference to one.
  struct CValue : Core::TIConstValue<double>
  {
    explicit CValue(double v) : value(v) {}
    Core::IEventProvider& GetValueChangedEvent() override { return changed; }
    double GetValue() const override { return value; }
    double value;
    Core::CEventProvider changed;
  };

public:
  explicit CValues(const std::vector<double>& values)
  {
    // Held by pointer so that growing the vector does not move a value whose address may be in
    // use.
    for (double value : values)
      m_values.push_back(std::make_unique<CValue>(value));
  }
  bool IsDone() const override { return m_at >= m_values.size(); }
  void Close() override {}
  void Start() override { m_at = 0; }
  void Next() override { ++m_at; }
  // The index is not checked, so this may be called only while IsDone is false. With no inputs
  // IsDone is true from the start.
  const Core::TIConstValue<double>* GetCurrent() const override { return m_values[m_at].get(); }

private:
  std::vector<std::unique_ptr<CValue>> m_values;
  std::size_t m_at = 0;
};

TEST(SkinModelFactoryMuxTest, AMuxFunctionIsMatchedExactlyAndFallsBackToTheMean)
{
  struct Case
  {
    const char* text;
    std::vector<double> inputs;
    double expected;
  };
  // A comparison has to hold along the whole list: 1 < 3 holds but 3 < 2 does not, which gives 0.
  // A single input has no pair that could fail and gives 1. "MAX" is not recognised, so the mean
  // (1 + 5 + 3) / 3 = 3 is used, and an absent attribute likewise gives (1 + 5) / 2 = 3. No inputs
  // give 0.
  const std::vector<Case> cases = {
      {"max", {1, 5, 3}, 5},   {"min", {1, 5, 3}, 1},    {"mean", {1, 5, 3}, 3}, {"-max", {1, 5, 3}, -5},
      {"-min", {1, 5, 3}, -1}, {"-mean", {1, 5, 3}, -3}, {"<", {1, 2, 3}, 1},    {"<", {1, 3, 2}, 0},
      {"<=", {1, 1, 2}, 1},    {">", {3, 2, 1}, 1},      {">=", {2, 2, 3}, 0},   {"=", {2, 2, 2}, 1},
      {"<", {7}, 1},           {"MAX", {1, 5, 3}, 3},    {nullptr, {1, 5}, 3},   {"max", {}, 0},
  };
  for (const Case& c : cases)
  {
    Containers::CNamedAttributes attributes;
    // Null means that the attribute is left out altogether, not that it is set to a null value.
    if (c.text != nullptr)
      attributes.SetValue("mux_function", c.text);
    CValues values(c.inputs);
    EXPECT_DOUBLE_EQ(CSkinModelFactory::GetParamMuxFunction(attributes)(values), c.expected)
        << (c.text != nullptr ? c.text : "(absent)");
  }
}

TEST(SkinModelFactoryMuxTest, ACurveOperationIsMadeOnlyForTheFourOperators)
{
  // With 6 and 2 the four operators give four different results, and swapped operands would show
  // in the difference and the quotient.
  const std::pair<const char*, double> cases[] = {{"+", 8.0}, {"-", 4.0}, {"*", 12.0}, {"/", 3.0}};
  for (const auto& [text, expected] : cases)
  {
    const std::unique_ptr<Math::TNFunctionsAggregate<Math::IFunction>> operation(
        CSkinModelFactory::CreateCurveMuxOperation(Attributes({{"mux_function", text}})));
    ASSERT_NE(operation, nullptr) << text;
    Math::CConstantFunction six(6.0);
    Math::CConstantFunction two(2.0);
    // The count makes room for the two indexes set next. Both functions are locals passed by
    // address, so the operation must not delete them.
    operation->SetCount(2);
    operation->SetFunction(0, &six);
    operation->SetFunction(1, &two);
    EXPECT_DOUBLE_EQ(operation->Evaluate(0.0), expected) << text;
  }
  // Unlike the parameter function, a curve operation has no fallback: an unknown, empty or absent
  // text gives null, which a caller has to check.
  for (const char* text : {"x", "++", ""})
    EXPECT_EQ(CSkinModelFactory::CreateCurveMuxOperation(Attributes({{"mux_function", text}})), nullptr) << text;
  EXPECT_EQ(CSkinModelFactory::CreateCurveMuxOperation(Containers::CNamedAttributes()), nullptr);
}
} // namespace
} // namespace Korva::AppEngine
