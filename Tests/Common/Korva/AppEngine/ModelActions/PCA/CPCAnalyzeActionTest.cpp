// "PCAnalyze" over folders of small preset files: what it publishes (value,
// share, text, collections, current path) agrees with numpy on the same
// positions, and the files it skips or reads partly follow the rules.

#include "Korva/AppEngine/ModelActions/PCA/CPCAnalyzeAction.h"

#include "PCAActionsTestSupport.h"
#include "PCAReference.h"

#include "Korva/System/Files/FileSystem.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace Korva::AppEngine::ModelActions {
namespace {
using Testing::Attributes;
using Testing::WriteDataFile;

// The fields pair up by position with the ids in param_ids. A path names the elements below the
// root and then the attribute: Params/Gain/value is the value attribute of Gain inside Params.
const std::string kPaths = "Params/Gain/value;Params/Pan/value;Params/Mix/value";

// Each test writes its files, adds the objects its attributes name to the model, and only then
// calls Action, which connects at once. Execute is left to the test, so files and strings can
// still change between runs.
class PCAnalyze : public testing::Test
{
protected:
  PCAnalyze()
  {
    // Gain -24..24 dB, Pan -1..1, Mix 0..100 %.
    model.Param("gain", -24.0, 24.0, 0.0);
    model.Param("pan", -1.0, 1.0, 0.0);
    model.Param("mix", 0.0, 100.0, 50.0);
    model.Property("pca");
  }

  // Builds and connects an action on the fixture's property, parameters and folder.
  std::unique_ptr<CPCAnalyzeAction> Action(std::initializer_list<std::pair<const char*, std::string>> extra)
  {
    Containers::CNamedAttributes attributes = Attributes({{"property_id", "pca"},
                                                          {"param_ids", "gain;pan;mix"},
                                                          {"param_paths", kPaths},
                                                          {"root_path", folder.GetPath()}});
    // The extra attributes are set after the defaults, so an entry with the same name replaces the
    // default.
    for (const auto& [name, value] : extra)
      attributes.SetValue(name, value.c_str());
    auto action = std::make_unique<CPCAnalyzeAction>(attributes);
    // The log is attached only while connecting, so the messages in it are those of Connect and
    // not of later runs.
    action->SetMessageLog(&model.log);
    // Kept for the test to judge instead of being asserted here.
    connected = action->Connect(model);
    action->SetMessageLog(nullptr);
    return action;
  }

  std::string File(const std::string& name) const { return folder.Join(name); }

  // The value the property received.
  const CPCADataPropertyValue* Published()
  {
    // Goes from the model object to its custom property interface and from there, through the
    // class id, to the concrete value. The property owns the result; the tests fetch it again
    // after a run instead of keeping the pointer.
    auto* property = static_cast<DataModel::IConstCaptureCustomProperty*>(
        model.objects.GetObject("pca")->GetInterface(DataModel::Ids::kIConstCaptureCustomProperty));
    return static_cast<const CPCADataPropertyValue*>(
        property->GetValue().GetInterface(CPCADataPropertyValue::GetClassId()));
  }

  Korva::Testing::CTestFolder folder;
  Testing::CTestModel model;
  bool connected = false;
};

TEST_F(PCAnalyze, PublishesWhatNumpyComputesForTheFilesPositions)
{
  // Eight presets with random values in each parameter's range.
  std::mt19937 generator(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Eigen::MatrixXd positions(8, 3);
  for (int file = 0; file < 8; ++file)
  {
    // The drawn numbers are the positions the action should find. They are written as values in
    // each parameter's range, the reverse of what the action does: 0.75 for Gain is -24 + 48 *
    // 0.75 = 12 dB.
    positions.row(file) << unit(generator), unit(generator), unit(generator);
    WriteDataFile(File("preset" + std::to_string(file) + ".xml"), {{"Gain", -24.0 + 48.0 * positions(file, 0)},
                                                                   {"Pan", -1.0 + 2.0 * positions(file, 1)},
                                                                   {"Mix", 100.0 * positions(file, 2)}});
  }
  auto& share = model.Param("share", 0.0, 100.0);
  auto& text = model.String("results");
  auto& current = model.String("current");
  auto& results = model.Collection("points");
  auto action = Action({{"accuracy_param_id", "share"},
                        {"results_string_id", "results"},
                        {"current_file_path_string_id", "current"},
                        {"results_collection_id", "points"}});
  ASSERT_TRUE(connected);
  EXPECT_TRUE(model.Messages().empty());
  action->Execute();

  const CPCADataPropertyValue* value = Published();
  ASSERT_NE(value, nullptr);
  const Eigen::MatrixXd& data = value->GetModel().GetData();
  ASSERT_EQ(data.rows(), 8);
  // The items come in the folder's listing order: find each file's row by
  // its name in the results.
  std::istringstream lines(text.GetValue());
  std::vector<std::string> names;
  std::vector<std::pair<double, double>> points;
  for (std::string line; std::getline(lines, line);)
  {
    // A line is the file name without extension, then x, then y, separated by semicolons.
    const std::size_t first = line.find(';'), second = line.find(';', first + 1);
    names.push_back(line.substr(0, first));
    const std::string x = line.substr(first + 1, second - first - 1);
    EXPECT_EQ(x.size() - x.find('.') - 1, 17u) << x; // 17 decimals, fixed
    points.emplace_back(std::stod(x), std::stod(line.substr(second + 1)));
  }
  ASSERT_EQ(names.size(), 8u);
  for (int row = 0; row < 8; ++row)
  {
    // The number in the name leads back to the row of drawn positions: preset3 belongs to row 3,
    // wherever the listing put it.
    const int file = std::stoi(names[row].substr(std::string("preset").size()));
    EXPECT_LT((data.row(row) - positions.row(file)).cwiseAbs().maxCoeff(), 1e-12);
  }

  // The reference gets the published table, so its rows are in the same order as the results. The
  // model's eigenvectors go along because an eigenvector is fixed only up to its sign.
  const Testing::SNumpyAnalysis numpy = Testing::AnalyseWithNumpy(data, value->GetModel().GetEigenvectors());
  ASSERT_TRUE(numpy.ran);
  // The share is a fraction of 1 and the parameter runs from 0 to 100, hence the factor; the
  // tolerance grows with it.
  EXPECT_NEAR(share.GetValue(), 100.0 * numpy.explainedVariance, 1e-7);
  ASSERT_EQ(results.GetCount(), 8);
  for (int row = 0; row < 8; ++row)
  {
    // Columns are ordered with the strongest component last: of three, column 2 is x and column 1
    // is y.
    EXPECT_NEAR(points[row].first, numpy.projections(row, 2), 1e-9);
    EXPECT_NEAR(points[row].second, numpy.projections(row, 1), 1e-9);
    EXPECT_EQ(results.Name(row), names[row]);
    EXPECT_NEAR(results.Param(row, "x"), numpy.projections(row, 2), 1e-9);
    EXPECT_NEAR(results.Param(row, "y"), numpy.projections(row, 1), 1e-9);
  }
  // After the run the string holds the path of the last file analysed. The names in the results
  // lack the extension, so it is added back.
  EXPECT_EQ(std::string(current.GetValue()), File(names.back() + ".xml"));
}

TEST_F(PCAnalyze, FilesThatCountAndFilesThatAreSkipped)
{
  WriteDataFile(File("full.xml"), {{"Gain", 12.0}, {"Pan", 0.5}, {"Mix", 25.0}});
  // No Pan element: the Pan variable is the position of Pan's default.
  WriteDataFile(File("nopan.xml"), {{"Gain", -12.0}, {"Mix", 75.0}});
  // Gain is never closed, so the file is not well-formed XML and is skipped as a whole although
  // its Gain could be read. The temporary stream closes at the end of the statement, so the text
  // is on disk before the run.
  std::ofstream(File("broken.xml")) << "<Preset><Params><Gain value=\"3\"></Params>";
  WriteDataFile(File("notes.txt"), {{"Gain", 0.0}, {"Pan", 0.0}, {"Mix", 0.0}});
  auto& files = model.Collection("files");
  // The count comes first, since it makes the items whose path strings are filled below.
  files.SetCount(4);
  const char* listed[] = {"full.xml", "nopan.xml", "broken.xml", "notes.txt"};
  for (int i = 0; i < 4; ++i)
    files.items[static_cast<std::size_t>(i)]->strings["path"]->SetValue(listed[i]);

  auto action = Action({{"io_files_collection_id", "files"}, {"wildcards", "*.xml"}});
  action->Execute();
  const Eigen::MatrixXd& data = Published()->GetModel().GetData();
  // Of four listed files the wildcard drops notes.txt and the parser drops broken.xml.
  ASSERT_EQ(data.rows(), 2);
  // Each cell is (value - min) / (max - min): Gain (12 + 24) / 48 = 0.75, Pan (0.5 + 1) / 2 =
  // 0.75, Mix 25 / 100 = 0.25.
  EXPECT_DOUBLE_EQ(data(0, 0), 0.75);
  EXPECT_DOUBLE_EQ(data(0, 1), 0.75);
  EXPECT_DOUBLE_EQ(data(0, 2), 0.25);
  EXPECT_DOUBLE_EQ(data(1, 1), 0.5); // Pan's default 0 at the middle
  // The collection now lists the files analysed, in order.
  ASSERT_EQ(files.GetCount(), 2);
  EXPECT_EQ(files.Path(0), "full.xml");
  EXPECT_EQ(files.Path(1), "nopan.xml");

  // Paths with fewer fields than parameters, or more: no file counts, and
  // the extra field never reaches past the parameter list.
  for (const char* paths :
       {"Params/Gain/value;Params/Pan/value", "Params/Gain/value;Params/Pan/value;Params/Mix/value;Params/Gain/value",
        "Params/Gain/value;Params/Pan/value;"})
  {
    // A separator at the end does not open an empty third field: the third list counts as too
    // short, unlike the list with a gap in the middle further down. Each run still publishes, so
    // the rows of the run before are gone.
    SCOPED_TRACE(paths);
    auto partial = Action({{"param_paths", paths}});
    partial->Execute();
    EXPECT_EQ(Published()->GetModel().GetData().rows(), 0);
  }
  // An empty field before the last one holds its parameter's default.
  auto gap = Action({{"param_paths", "Params/Gain/value;;Params/Mix/value"}, {"wildcards", "full.xml"}});
  // The wildcard leaves only full.xml, which does hold a Pan of 0.5, position 0.75. The 0.5 found
  // below can therefore only come from the default 0.
  gap->Execute();
  ASSERT_EQ(Published()->GetModel().GetData().rows(), 1);
  EXPECT_DOUBLE_EQ(Published()->GetModel().GetData()(0, 1), 0.5);
}

TEST_F(PCAnalyze, WildcardsMatchTheWholeListedPathWithoutCase)
{
  // The subfolder has to exist before a file can be written into it.
  ASSERT_TRUE(System::CreateFolderRecursive(File("Bank A").c_str()));
  for (const char* name : {"a.xml", "b.XML", "c.txt", "Bank A/Lead.xml"})
    WriteDataFile(File(name), {{"Gain", 0.0}, {"Pan", 0.0}, {"Mix", 0.0}});
  auto& wildcards = model.String("filter", "*.xml");
  auto& text = model.String("results");
  auto action = Action({{"wildcards_string_id", "filter"}, {"results_string_id", "results"}});
  // Runs the action again and returns the names it analysed, as a set because the listing order is
  // not fixed. The action reads the filter string on each run, so the changes below need no new
  // connection.
  const auto analysed = [&]() {
    action->Execute();
    std::set<std::string> names;
    std::istringstream lines(text.GetValue());
    for (std::string line; std::getline(lines, line);)
      names.insert(line.substr(0, line.find(';')));
    return names;
  };
  // The star also matches across the folder separator, which brings in Lead from the subfolder,
  // and b.XML matches without regard to case.
  EXPECT_EQ(analysed(), (std::set<std::string>{"a", "b", "Lead"}));
  wildcards.SetValue("Lead*.xml;c.*");
  // Lead is out because the pattern must match from the start of the listed path, which is Bank
  // A/Lead.xml. The second pattern shows that the extension plays no part of its own: c.txt is
  // analysed.
  EXPECT_EQ(analysed(), (std::set<std::string>{"c"}));
  wildcards.SetValue("");
  EXPECT_EQ(analysed().size(), 4u);
}

TEST_F(PCAnalyze, ListedRelativePathsAreFoundInTheFirstRootThatHasThem)
{
  Korva::Testing::CTestFolder second;
  WriteDataFile(second.Join("only-here.xml"), {{"Gain", 24.0}, {"Pan", 1.0}, {"Mix", 100.0}});
  auto& files = model.Collection("files");
  files.SetCount(1);
  files.items[0]->strings["path"]->SetValue("only-here.xml");
  auto& current = model.String("current");
  // root_path takes several folders separated by semicolons. The first one exists but lacks the
  // file, so the search has to go on to the second.
  auto action = Action({{"root_path", folder.GetPath() + ";" + second.GetPath()},
                        {"io_files_collection_id", "files"},
                        {"current_file_path_string_id", "current"}});
  action->Execute();
  ASSERT_EQ(Published()->GetModel().GetData().rows(), 1);
  // The string gets the full path under the root where the file was found, while the collection
  // keeps the relative path as it was listed.
  EXPECT_EQ(std::string(current.GetValue()), second.Join("only-here.xml"));
  EXPECT_EQ(files.Path(0), "only-here.xml");
}

TEST_F(PCAnalyze, AnUnresolvedParameterKeepsItsRawNumbers)
{
  WriteDataFile(File("one.xml"), {{"Gain", 12.0}, {"Pan", 7.5}, {"Mix", 50.0}});
  auto action = Action({{"param_ids", "gain;missing;mix"}});
  // An unknown parameter is reported, but it does not make the connection fail.
  EXPECT_TRUE(connected);
  EXPECT_EQ(model.Messages(), std::vector<std::string>{"missing: Unknown identifier (object does not exist)."});
  action->Execute();
  ASSERT_EQ(Published()->GetModel().GetData().rows(), 1);
  // Without the parameter there is no range to scale by, so the file's number goes into the table
  // as it is, even outside 0 to 1.
  EXPECT_DOUBLE_EQ(Published()->GetModel().GetData()(0, 1), 7.5);
  // Connected again (a model rebuilt), the list is not doubled.
  ASSERT_TRUE(action->Connect(model));
  action->Execute();
  EXPECT_EQ(Published()->GetModel().GetData().cols(), 3);
}

// Each output starts with something in it (50, a text, three items, one listed file), so the test
// sees that the run clears them and does not just leave them alone.
TEST_F(PCAnalyze, NoFileAnalysedEmptiesEveryResult)
{
  WriteDataFile(File("ignored.txt"), {{"Gain", 0.0}, {"Pan", 0.0}, {"Mix", 0.0}});
  auto& share = model.Param("share", 0.0, 100.0, 50.0);
  auto& text = model.String("results", "stale");
  auto& results = model.Collection("points");
  results.SetCount(3);
  auto& files = model.Collection("files");
  files.SetCount(1);
  files.items[0]->strings["path"]->SetValue("ignored.txt");
  auto action = Action({{"accuracy_param_id", "share"},
                        {"results_string_id", "results"},
                        {"results_collection_id", "points"},
                        {"io_files_collection_id", "files"},
                        {"wildcards", "*.xml"}});
  action->Execute();
  // The property still receives a value, one with an empty table.
  ASSERT_NE(Published(), nullptr);
  EXPECT_EQ(Published()->GetModel().GetData().size(), 0);
  EXPECT_EQ(share.GetValue(), 0.0);
  EXPECT_STREQ(text.GetValue(), "");
  EXPECT_EQ(results.GetCount(), 0);
  EXPECT_EQ(files.GetCount(), 0);
}

// With no variance the share would be zero divided by zero; it is set to 0 instead.
TEST_F(PCAnalyze, IdenticalFilesGiveNoShareAndRawCoordinates)
{
  for (const char* name : {"one.xml", "two.xml"})
    WriteDataFile(File(name), {{"Gain", 6.0}, {"Pan", -0.5}, {"Mix", 10.0}});
  auto& share = model.Param("share", 0.0, 1.0, 0.5);
  auto& results = model.Collection("points");
  auto action = Action({{"accuracy_param_id", "share"}, {"results_collection_id", "points"}});
  action->Execute();
  EXPECT_EQ(share.GetValue(), 0.0);
  ASSERT_EQ(results.GetCount(), 2);
  const Eigen::MatrixXd raw = Published()->GetModel().GetProjections();
  // When every component is constant the coordinates stay unscaled, so they equal the plain
  // projections exactly. Columns 2 and 1 are again x and y.
  EXPECT_EQ(results.Param(0, "x"), raw(0, 2));
  EXPECT_EQ(results.Param(1, "y"), raw(1, 1));
}

TEST_F(PCAnalyze, ConnectReportsUnknownObjectsAndAsksForTheItemMembers)
{
  model.String("text");
  // Built without the fixture's helper, so none of its default attributes take part and the
  // messages come from these five alone. The id "text" exists but is a string, which serves as
  // results string and fails as parameter.
  CPCAnalyzeAction action(Attributes({{"property_id", "nothing"},
                                      {"results_string_id", "text"},
                                      {"accuracy_param_id", "text"},
                                      {"io_files_collection_id", "files"},
                                      {"results_collection_id", "points"}}));
  action.SetMessageLog(&model.log);
  // Connecting goes on after the first failure, so one call reports all four bad ids.
  EXPECT_FALSE(action.Connect(model));
  EXPECT_EQ(model.Messages(), (std::vector<std::string>{
                                  "nothing: Unknown identifier (object does not exist).",
                                  "text: Unknown param identifier (wrong object type).",
                                  "files: Unknown identifier (object does not exist).",
                                  "points: Unknown identifier (object does not exist).",
                              }));
  // The item members are asked for even though the two collections do not exist.
  for (const char* member : {"files[].path", "points[].name", "points[].x", "points[].y"})
    EXPECT_EQ(model.asked.count(member), 1u) << member;
  // Without a property a run touches nothing.
  action.Execute();
}
} // namespace
} // namespace Korva::AppEngine::ModelActions
