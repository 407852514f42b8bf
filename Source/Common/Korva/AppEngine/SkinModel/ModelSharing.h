#pragma once

namespace Korva::AppEngine {
class CSkinModel;
class ISkinModelExposure;

// Joining models that live on one thread: the target refers to the source's
// very objects, without proxies and without owning them, under the source's
// name, a dot and the object's identifier (the bare identifier when the
// source has no name). A filter (null passes all) is asked about that
// imported identifier. Each answers the AND of its adds: a taken identifier
// is reported by the target's dictionary and fails the result, the other
// objects are still shared. Call on the models' thread; the target must drop
// the shared objects (RemoveSharedObjects, or its own clearing) before the
// source goes.

// The source's exposed (exported) objects.
bool ShareExposedObjects(CSkinModel& target, CSkinModel& source, const ISkinModelExposure* filter);

// All the source's objects that include passes and exclude does not.
bool ShareModelObjects(CSkinModel& target, CSkinModel& source, const ISkinModelExposure* include,
                       const ISkinModelExposure* exclude);

// Undoes a sharing: removes from the target each imported identifier of the
// source's objects whose entry is still the source's very object. The
// target's own objects, also one of the same bare identifier, stay.
void RemoveSharedObjects(CSkinModel& target, CSkinModel& source);

} // namespace Korva::AppEngine
