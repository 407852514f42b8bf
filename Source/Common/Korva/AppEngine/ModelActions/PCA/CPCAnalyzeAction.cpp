/*
 * Runs one principal component analysis over a set of XML data files and writes the outcome into
 * objects of the application model. Connect resolves the ids taken from the attributes; Execute
 * then collects the files, decomposes the table and calls the publishing methods. For each
 * accepted file AnalyzeFile adds one row to the PCA model and one entry to m_files, so row i and
 * m_files[i] describe the same file, and the publishing methods rely on that. The property is
 * required, while an unresolved output just skips its own step.
 */
#include "Korva/AppEngine/ModelActions/PCA/CPCAnalyzeAction.h"

#include "Korva/AppEngine/CustomActions/GetTypedObject.h"
#include "Korva/AppEngine/ModelActions/PCA/PCADataFile.h"
#include "Korva/Containers/IConstNamedAttributes.h"
#include "Korva/Core/Text/CCharStringTokenizer.h"
#include "Korva/Core/Text/DoubleToText.h"
#include "Korva/CoreUtilities/TextFunctions.h"
#include "Korva/DataModel/ICollection.h"
#include "Korva/DataModel/Objects/Params/IParamPositionMapper.h"
#include "Korva/System/Files/CDirectoryWalker.h"
#include "Korva/System/Files/PathUtilities.h"

#include <tinyxml2.h>

#include <cstring>
#include <memory>

namespace Korva::AppEngine::ModelActions {
namespace {
Core::CCharString Attribute(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  return Core::CCharString(attributes.GetValue(name));
}

// Finds the named object of a collection item as interface I. A missing item, object or interface
// gives null, which the callers take as a reason to pass over that member. The cast is unchecked
// and relies on the interface id belonging to I.
template <class I>
I* ItemObject(DataModel::ICollection& collection, int index, const char* name)
{
  DataModel::ICollectionItem* item = collection.GetItem(index);
  Runtime::IDynamicObject* object = item != nullptr ? item->GetObject(name) : nullptr;
  return object != nullptr ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceTraits<I>::GetInterfaceId()))
                           : nullptr;
}

// Writes one value inside its own BeginCapture and EndCapture pair. PublishCurrentFilePath makes
// the pair itself, because it sets several values within one capture.
template <class Object, class Value>
void SetCaptured(Object& object, Value value)
{
  object.BeginCapture();
  object.SetValue(value);
  object.EndCapture();
}

// Asks the model for an item member that the pre-processing pass should
// make, ignoring the answer.
void Touch(IAppModelConnect& model, const Core::CCharString& collectionId, const char* member)
{
  // Builds the id of a member of any item: "files" and "path" give "files[].path".
  Core::CCharString id(collectionId);
  id.Append("[].");
  id.Append(member);
  (void)model.GetObject(id.GetString());
}
} // namespace

CPCAnalyzeAction::CPCAnalyzeAction(const Containers::IConstNamedAttributes& attributes)
    : m_wildcardsStringId(Attribute(attributes, "wildcards_string_id")),
      m_wildcards(Attribute(attributes, "wildcards")),
      m_ioFilesCollectionId(Attribute(attributes, "io_files_collection_id")),
      m_paramPaths(Attribute(attributes, "param_paths")), m_paramIds(Attribute(attributes, "param_ids")),
      m_resultsCollectionId(Attribute(attributes, "results_collection_id")),
      m_propertyId(Attribute(attributes, "property_id")), m_resultsStringId(Attribute(attributes, "results_string_id")),
      m_accuracyParamId(Attribute(attributes, "accuracy_param_id")),
      m_currentFilePathStringId(Attribute(attributes, "current_file_path_string_id"))
{
  // Normalised because the patterns are compared with file paths that went through NormalizePath
  // too.
  System::NormalizePath(m_wildcards);
  m_rootFolders.AddPaths(attributes.GetValue("root_path"), ';');
}

bool CPCAnalyzeAction::Connect(IAppModelConnect& model)
{
  Core::IMessageLog* log = GetMessageLog();
  // This object alone decides the result of Connect. The others may stay null: without the
  // wildcards string the attribute's text is used, and without the file collection the root
  // folders are scanned.
  m_property =
      GetTypedObject<DataModel::ICaptureCustomProperty>(model, m_propertyId.GetString(), log, ObjectKinds::kProperty);
  if (!m_resultsStringId.IsEmpty())
    m_resultsString =
        GetTypedObject<DataModel::ICaptureString>(model, m_resultsStringId.GetString(), log, ObjectKinds::kString);
  if (!m_wildcardsStringId.IsEmpty())
    m_wildcardsString = GetTypedObject<DataModel::IConstCaptureString>(model, m_wildcardsStringId.GetString(), log,
                                                                       ObjectKinds::kString);
  if (!m_accuracyParamId.IsEmpty())
    m_accuracyParam =
        GetTypedObject<DataModel::ICaptureParam>(model, m_accuracyParamId.GetString(), log, ObjectKinds::kParam);
  if (!m_currentFilePathStringId.IsEmpty())
    m_currentFilePathString = GetTypedObject<DataModel::ICaptureString>(model, m_currentFilePathStringId.GetString(),
                                                                        log, ObjectKinds::kString);
  // A second Connect lists the parameters anew rather than after the first
  // list, which would double the variables.
  m_params.clear();
  if (!m_paramIds.IsEmpty())
  {
    m_params.reserve(10);
    Core::CCharStringTokenizer ids(m_paramIds, ';');
    // A parameter that is not found still takes its slot, as null. Slot i therefore keeps matching
    // the path at position i, and FieldValue handles the null.
    for (ids.First(); !ids.IsDone(); ids.Next())
      m_params.push_back(GetTypedObject<DataModel::IConstCaptureParam>(model, ids.GetCurrent().GetString(), log,
                                                                       ObjectKinds::kParameter));
  }
  if (!m_ioFilesCollectionId.IsEmpty())
  {
    m_ioFiles =
        GetTypedObject<DataModel::ICollection>(model, m_ioFilesCollectionId.GetString(), log, ObjectKinds::kCollection);
    if (m_ioFiles == nullptr)
      Touch(model, m_ioFilesCollectionId, "path");
  }
  if (!m_resultsCollectionId.IsEmpty())
  {
    m_resultsCollection =
        GetTypedObject<DataModel::ICollection>(model, m_resultsCollectionId.GetString(), log, ObjectKinds::kCollection);
    if (m_resultsCollection == nullptr)
      for (const char* member : {"name", "x", "y"})
        Touch(model, m_resultsCollectionId, member);
  }
  return m_property != nullptr;
}

void CPCAnalyzeAction::Disconnect()
{
  m_wildcardsString = nullptr;
  m_ioFiles = nullptr;
  // With no property Execute returns at once, so the pointers left in m_params go unread until
  // Connect has listed them anew.
  m_property = nullptr;
  m_resultsString = nullptr;
  m_currentFilePathString = nullptr;
  m_accuracyParam = nullptr;
  m_resultsCollection = nullptr;
}

void CPCAnalyzeAction::Execute()
{
  m_files.clear();
  if (m_property == nullptr)
    return;
  // 1. A fresh table of one variable per parameter slot.
  CPCAModel& model = m_value.GetModel();
  // Needed besides SetVariablesCount, which keeps the rows of the previous run when the number of
  // parameters is the same.
  model.Clear();
  model.SetVariablesCount(static_cast<int>(m_params.size()));
  m_files.reserve(30);
  // 2. The wildcards string's value replaces the attribute's, for good.
  if (m_wildcardsString != nullptr)
  {
    // An empty text here makes MatchesWildcards accept every path.
    m_wildcards = m_wildcardsString->GetValue();
    System::NormalizePath(m_wildcards);
  }
  // 3. Read the files: the collection's, or those under the root folders.
  // More parameters than the table can hold: nothing can be analysed.
  if (m_params.size() <= static_cast<std::size_t>(CPCAModel::kMaxVariables))
  {
    // The collection goes before the root folders: once it is resolved no folder is scanned, even
    // if the collection is empty. The root folders then serve to find the listed paths.
    if (m_ioFiles != nullptr)
    {
      for (int i = 0; i < m_ioFiles->GetCount(); ++i)
        if (auto* path = ItemObject<DataModel::IConstCaptureString>(*m_ioFiles, i, "path"))
        {
          Core::CCharString listed(path->GetValue());
          System::NormalizePath(listed);
          // The null root tells AnalyzeFile that the path comes from a list and still has to be
          // looked up.
          AnalyzeFile(nullptr, listed);
        }
    }
    else
    {
      for (int root = 0; root < m_rootFolders.GetCount(); ++root)
        ScanFolder(m_rootFolders.GetPath(root), Core::CCharString(""));
    }
  }
  // 4-5. Decompose and publish the value; the property keeps a copy unless
  // it holds an equal value.
  m_value.Update();
  m_property->SetValue(m_value);
  // 6-10.
  PublishAccuracy();
  // These steps look up m_files by row, so they must come before it is emptied. They also run when
  // no file was accepted; the results text and the results collection then become empty.
  PublishResultsText();
  PublishResultsCollection();
  PublishCurrentFilePath();
  PublishAnalysedFiles();
  // 11.
  m_files.clear();
}

void CPCAnalyzeAction::ScanFolder(const char* root, const Core::CCharString& relativeFolder)
{
  Core::CCharString folder(root);
  folder.Append("/");
  folder.Append(relativeFolder);
  System::CDirectoryWalker walker(folder.GetString());
  for (walker.Start(); !walker.IsDone(); walker.Next())
  {
    const char* name = walker.GetCurrent();
    // Following these two entries would scan the same folder or its parent again and never end.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
      continue;
    // Relative to the root: a file directly in it has just its name.
    Core::CCharString relative(relativeFolder);
    // Example: the folder "a" and the entry "b.xml" give "a/b.xml".
    if (!relative.IsEmpty())
      relative.Append("/");
    relative.Append(name);
    if (walker.IsFolder())
    {
      // Folders are entered without a wildcard test; the patterns apply to the files' paths
      // relative to the root, not to their bare names.
      ScanFolder(root, relative);
      continue;
    }
    System::NormalizePath(relative);
    AnalyzeFile(root, relative);
  }
}

bool CPCAnalyzeAction::MatchesWildcards(const Core::CCharString& path) const
{
  if (m_wildcards.IsEmpty())
    return true;
  Core::CCharStringTokenizer patterns(m_wildcards, ';');
  // One matching pattern is enough, so the order of the patterns does not matter.
  for (patterns.First(); !patterns.IsDone(); patterns.Next())
    if (CoreUtilities::WildcardMatch(path.GetString(), patterns.GetCurrent().GetString(), false, '\0'))
      return true;
  return false;
}

double CPCAnalyzeAction::FieldValue(int index, bool read, double number) const
{
  const DataModel::IConstCaptureParam* param =
      index < static_cast<int>(m_params.size()) ? m_params[static_cast<std::size_t>(index)] : nullptr;
  // Without a parameter there is no mapper and no default: the number goes into the table as read,
  // or as 0 when the file lacks it.
  if (param == nullptr)
    return read ? number : 0.0;
  const DataModel::Objects::IConstParamInfo& info = param->GetInfo();
  // The default is a parameter value like the number read, so both go through the mapper and the
  // column holds positions throughout.
  return info.GetPositionMapper()->ValueToPosition(read ? number : info.GetDefault());
}

void CPCAnalyzeAction::AnalyzeFile(const char* root, const Core::CCharString& listedPath)
{
  if (!MatchesWildcards(listedPath) || m_paramPaths.IsEmpty())
    return;
  Core::CCharString resolved;
  // A scanned file is relative to the root it was found under, so the two are joined. A listed
  // file is searched for through the root folders; the answer is ignored, since a file that cannot
  // be loaded is dropped below anyway.
  if (root != nullptr)
  {
    resolved = root;
    resolved.Append("/");
    resolved.Append(listedPath);
  }
  else
  {
    resolved = listedPath;
    (void)m_rootFolders.FindFile(resolved, /*mustExist=*/true, -1);
  }
  tinyxml2::XMLDocument document(/*processEntities=*/true, tinyxml2::PRESERVE_WHITESPACE);
  if (!PCADataFile::Load(resolved.GetString(), document))
    return;

  // One value per field, as far as there are parameter slots: a field past
  // them has no variable to fill, and the file then cannot count. An empty
  // field reads nothing; one before the last written field holds the
  // parameter's default position.
  const std::size_t variables = m_params.size();
  // The buffer is kept between files to spare an allocation; assign resets it, so no value of the
  // previous file remains.
  m_rowValues.assign(variables, 0.0);
  // stored is one past the last slot written, while fields counts the paths, empty ones included.
  // Comparing them at the end shows whether the paths and the slots fit.
  std::size_t stored = 0;
  int fields = 0;
  Core::CCharStringTokenizer paths(m_paramPaths, ';');
  for (paths.First(); !paths.IsDone(); paths.Next(), ++fields)
  {
    const std::size_t index = static_cast<std::size_t>(fields);
    if (paths.GetCurrent().IsEmpty() || index >= variables)
      continue;
    // Closes the gap left by empty paths. With "a;;c" and three slots, the third path finds stored
    // at 1, so slot 1 gets its default first and stored then becomes 3.
    for (std::size_t skipped = stored; skipped < index; ++skipped)
      m_rowValues[skipped] = FieldValue(static_cast<int>(skipped), false, 0.0);
    double number = 0.0;
    const bool read = PCADataFile::ReadNumber(*document.RootElement(), paths.GetCurrent().GetString(), number);
    m_rowValues[index] = FieldValue(fields, read, number);
    stored = index + 1;
  }
  // Four paths for three slots end with fields 4 and stored 3, and two paths for three slots with
  // stored 2; both are refused. A number missing from the file does not refuse it, because its
  // slot was filled from the default.
  if (stored != static_cast<std::size_t>(fields) || stored != variables)
    return;
  // The row goes in before the entry in m_files. If the table is full neither is added, and the
  // indices of the two stay in step.
  if (!m_value.GetModel().AddItem(m_rowValues.data()))
    return;
  SFile& file = m_files.emplace_back();
  // The returned array belongs to the caller; the pointer frees it once the name has been copied.
  std::unique_ptr<char[]> name(System::GetFileNameWithoutExtension(listedPath));
  file.name = name.get();
  file.listedPath = listedPath;
  // PublishCurrentFilePath is the one reader of this path, so it is kept only when that string was
  // resolved.
  if (m_currentFilePathString != nullptr)
    file.resolvedPath = resolved;
}

void CPCAnalyzeAction::PublishAccuracy()
{
  if (m_accuracyParam == nullptr)
    return;
  // Two components, because the pad shows PC1 and PC2.
  const double ratio = m_value.GetModel().GetExplainedVariance(2);
  // The share is taken as a position and mapped into the parameter's own range: 0.85 becomes 85 on
  // a linear parameter from 0 to 100.
  SetCaptured(*m_accuracyParam, m_accuracyParam->GetInfo().GetPositionMapper()->PositionToValue(ratio));
}

void CPCAnalyzeAction::PublishResultsText()
{
  if (m_resultsString == nullptr)
    return;
  const Eigen::MatrixXd projections = m_value.GetModel().GetNormalizedProjections();
  Core::CCharString text;
  // Room for about 50 characters a row, which is an estimate and not a limit. The cap on the rows
  // keeps the product at 3,276,800 or less, well within an int.
  text.Reserve(static_cast<int>(std::min<Eigen::Index>(projections.rows(), CPCAModel::kMaxItems)) * 50);
  if (projections.cols() >= 2)
  {
    Core::CCharString number;
    for (Eigen::Index row = 0; row < projections.rows(); ++row)
    {
      if (static_cast<std::size_t>(row) < m_files.size())
        text.Append(m_files[static_cast<std::size_t>(row)].name);
      text.Append(";");
      // The last column is PC1 and gives x; y follows from PC2 in the column before it.
      Core::DoubleToText(projections(row, projections.cols() - 1), number, true, /*fixedNotation=*/true);
      text.Append(number);
      text.Append(";");
      Core::DoubleToText(projections(row, projections.cols() - 2), number, true, /*fixedNotation=*/true);
      text.Append(number);
      text.Append("\n");
    }
  }
  SetCaptured(*m_resultsString, text.GetString());
}

void CPCAnalyzeAction::PublishResultsCollection()
{
  if (m_resultsCollection == nullptr)
    return;
  const Eigen::MatrixXd projections = m_value.GetModel().GetNormalizedProjections();
  // Fewer than two components give no pad point, so the results of an earlier run are removed.
  if (projections.cols() < 2)
  {
    m_resultsCollection->SetCount(0);
    return;
  }
  m_resultsCollection->SetCount(static_cast<int>(projections.rows()));
  // The count is read back, since the collection may hold another number of items than was asked
  // for.
  const int items = std::min(m_resultsCollection->GetCount(), static_cast<int>(projections.rows()));
  for (int i = 0; i < items; ++i)
  {
    if (auto* name = ItemObject<DataModel::ICaptureString>(*m_resultsCollection, i, "name"))
      SetCaptured(*name, static_cast<std::size_t>(i) < m_files.size()
                             ? m_files[static_cast<std::size_t>(i)].name.GetString()
                             : "");
    // The coordinate is set as the parameter's value directly, without the position mapper that
    // PublishAccuracy uses.
    if (auto* x = ItemObject<DataModel::ICaptureParam>(*m_resultsCollection, i, "x"))
      SetCaptured(*x, projections(i, projections.cols() - 1));
    if (auto* y = ItemObject<DataModel::ICaptureParam>(*m_resultsCollection, i, "y"))
      SetCaptured(*y, projections(i, projections.cols() - 2));
  }
}

void CPCAnalyzeAction::PublishCurrentFilePath()
{
  if (m_currentFilePathString == nullptr)
    return;
  m_currentFilePathString->BeginCapture();
  // The string takes the path of each analysed file in turn and ends on the last one; with no
  // files it keeps its text.
  for (const SFile& file : m_files)
    m_currentFilePathString->SetValue(file.resolvedPath.GetString());
  m_currentFilePathString->EndCapture();
}

void CPCAnalyzeAction::PublishAnalysedFiles()
{
  // A listed item adds at most one file, so equal counts mean that none was dropped and the list
  // can stay as it is.
  if (m_ioFiles == nullptr || m_ioFiles->GetCount() == static_cast<int>(m_files.size()))
    return;
  // Example: with A, B and C listed and B unreadable, the count becomes 2 and the items are
  // rewritten as A and C. The paths come from the copies in m_files, so shrinking the collection
  // loses none of them.
  m_ioFiles->SetCount(static_cast<int>(m_files.size()));
  const int items = std::min(m_ioFiles->GetCount(), static_cast<int>(m_files.size()));
  for (int i = 0; i < items; ++i)
    if (auto* path = ItemObject<DataModel::ICaptureString>(*m_ioFiles, i, "path"))
      SetCaptured(*path, m_files[static_cast<std::size_t>(i)].listedPath.GetString());
}
} // namespace Korva::AppEngine::ModelActions
