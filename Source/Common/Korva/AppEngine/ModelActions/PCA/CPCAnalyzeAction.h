#pragma once

#include "Korva/AppEngine/CustomActions/CBaseCustomAction.h"
#include "Korva/AppEngine/CustomActions/CBaseCustomActionFactory.h"
#include "Korva/AppEngine/ModelActions/PCA/CPCADataPropertyValue.h"
#include "Korva/Core/Text/CCharString.h"
#include "Korva/DataModel/Capture/CaptureObjectTypes.h"
#include "Korva/System/Files/CPathList.h"

#include <vector>

namespace Korva::DataModel {
class ICollection;
} // namespace Korva::DataModel

namespace Korva::AppEngine::ModelActions {
// "PCAnalyze": reads one number per listed parameter path from a set of XML
// data files (the items of a collection, or the files under root folders
// that match the wildcards), turns each into the position of the matching
// parameter, analyses all files (CPCADataPropertyValue) and publishes the
// value into a custom property, the share of the first two components into
// a parameter, a "name;x;y" text, a collection of every file's name and pad
// point, and the list of analysed files.
//
// Everything runs inside Execute on the model's thread. Files that cannot be
// read, do not match or do not give one value per parameter are skipped
// (no log is held while Execute runs); so are files past the model's items
// cap, and a run over more parameters than the model's variables cap
// analyses nothing.
class CPCAnalyzeAction : public CBaseCustomAction
{
public:
  explicit CPCAnalyzeAction(const Containers::IConstNamedAttributes& attributes);

  void Execute() override;
  // True when the property was found.
  bool Connect(IAppModelConnect& model) override;
  // Forgets what Connect resolved but the parameter list.
  void Disconnect() override;

  // The value the last run filled (the property holds a copy).
  const CPCADataPropertyValue& GetValue() const { return m_value; }

private:
  // One analysed file.
  struct SFile
  {
    Core::CCharString name;
    Core::CCharString listedPath;
    Core::CCharString resolvedPath;
  };

  void ScanFolder(const char* root, const Core::CCharString& relativeFolder);
  void AnalyzeFile(const char* root, const Core::CCharString& listedPath);
  bool MatchesWildcards(const Core::CCharString& path) const;
  // The parameter's position of the number read for field index, or of the
  // parameter's default when the file has no such element or attribute.
  double FieldValue(int index, bool read, double number) const;
  void PublishAccuracy();
  void PublishResultsText();
  void PublishResultsCollection();
  void PublishCurrentFilePath();
  void PublishAnalysedFiles();

  // Attribute texts.
  Core::CCharString m_wildcardsStringId;
  Core::CCharString m_wildcards;
  Core::CCharString m_ioFilesCollectionId;
  Core::CCharString m_paramPaths;
  Core::CCharString m_paramIds;
  System::CPathList m_rootFolders;
  Core::CCharString m_resultsCollectionId;
  Core::CCharString m_propertyId;
  Core::CCharString m_resultsStringId;
  Core::CCharString m_accuracyParamId;
  Core::CCharString m_currentFilePathStringId;

  // Resolved objects, not owned; null when not resolved.
  const DataModel::IConstCaptureString* m_wildcardsString = nullptr;
  std::vector<const DataModel::IConstCaptureParam*> m_params; // one slot per listed id
  DataModel::ICollection* m_ioFiles = nullptr;
  DataModel::ICaptureCustomProperty* m_property = nullptr;
  DataModel::ICaptureString* m_resultsString = nullptr;
  DataModel::ICaptureString* m_currentFilePathString = nullptr;
  DataModel::ICaptureParam* m_accuracyParam = nullptr;
  DataModel::ICollection* m_resultsCollection = nullptr;

  std::vector<SFile> m_files; // of the run in progress
  std::vector<double> m_rowValues;
  CPCADataPropertyValue m_value;
};

class CPCAnalyzeActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomActionFactory* Clone() const override { return new CPCAnalyzeActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
  {
    return new CPCAnalyzeAction(attributes);
  }
};
} // namespace Korva::AppEngine::ModelActions
