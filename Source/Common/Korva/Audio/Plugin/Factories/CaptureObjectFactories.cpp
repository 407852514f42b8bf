/*
 * Explicitly instantiates the factory templates for strings, curves, surfaces and custom
 * properties, and the serializer for all but strings, so that members nobody calls are compiled
 * too.
 */
#include "Korva/Audio/Plugin/Factories/TMTCaptureObjectFactory.h"
#include "Korva/Audio/Plugin/State/TInputObjectsSerializer.h"
#include "Korva/Audio/Plugin/Factories/TMTRefCountCaptureObjectFactory.h"

// Every kind is instantiated once here, so the templates are compiled whole
// with the library.
namespace Korva::Audio::Plugin {

// TCaptureFactoryKind is only declared for other types, so a new kind needs its specialization
// before it can be listed.
template class TMTCaptureObjectFactory<DataModel::Objects::IConstStringInfo>;
template class TMTCaptureObjectFactory<DataModel::Objects::IConstCurveInfo>;
template class TMTCaptureObjectFactory<DataModel::Objects::IConstSurfaceInfo>;
template class TMTCaptureObjectFactory<DataModel::Objects::IConstCustomPropertyInfo>;
// A program may hold only one explicit instantiation definition of each, so these belong in a
// source file.
template class TMTRefCountCaptureObjectFactory<DataModel::Objects::IConstStringInfo>;
template class TMTRefCountCaptureObjectFactory<DataModel::Objects::IConstCurveInfo>;
template class TMTRefCountCaptureObjectFactory<DataModel::Objects::IConstSurfaceInfo>;
template class TMTRefCountCaptureObjectFactory<DataModel::Objects::IConstCustomPropertyInfo>;
template class TInputObjectsSerializer<DataModel::Objects::IConstCurveInfo>;
template class TInputObjectsSerializer<DataModel::Objects::IConstSurfaceInfo>;
template class TInputObjectsSerializer<DataModel::Objects::IConstCustomPropertyInfo>;

} // namespace Korva::Audio::Plugin
