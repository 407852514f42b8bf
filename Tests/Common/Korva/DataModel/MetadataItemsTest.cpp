/*
 * Checks how the unit and the yes-or-no properties of an object are read from its metadata, and
 * that the objects made for those reads are given back. A small factory makes a fresh parameter or
 * string for each request and keeps a count of those still alive. The test hands that factory to a
 * parameter info, asks its questions through the info and then expects the count to be zero. A
 * second info without metadata shows the answers used when there is nothing to read.
 */
#include "Korva/DataModel/MetadataItems.h"

#include "Korva/DataModel/Objects/Params/CCaptureParam.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Params/CParamInfo.h"
#include "Korva/DataModel/Capture/ValueText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace Korva::DataModel {
namespace {
// Metadata of fixed items: parameters by value and strings by text; every
// object it makes is counted until it is released.
class CFixedMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
  std::map<std::string, double> params;
  std::map<std::string, std::string> strings;
  // Borrowed counter that must be set before an object is created. Clone copies the pointer, so a
  // clone counts into the same integer.
  int* alive = nullptr;

  void* CreateObject(const char* name, const char* interfaceId, void*) override
  {
    if (std::strcmp(interfaceId, Ids::kIConstCaptureParam) == 0 || std::strcmp(interfaceId, Ids::kICaptureParam) == 0)
    {
      const auto found = params.find(name);
      if (found == params.end())
        return nullptr;
      auto* param = new Objects::CCaptureParam();
      // Clipping goes off before the value is set, so that a value such as -1 is not limited to
      // the parameter's range.
      param->SetClip(false);
      param->SetValue(found->second);
      ++*alive;
      // A void pointer carries no type, so the object is first cast to the interface the id names;
      // the address of another base could differ.
      if (std::strcmp(interfaceId, Ids::kICaptureParam) == 0)
        return static_cast<ICaptureParam*>(param);
      return static_cast<IConstCaptureParam*>(param);
    }
    const auto found = strings.find(name);
    // Requests for parameters have returned by now, so what remains is a string under a known name
    // or null.
    if (std::strcmp(interfaceId, Ids::kIConstCaptureString) != 0 || found == strings.end())
      return nullptr;
    ++*alive;
    return static_cast<IConstCaptureString*>(new Objects::CCaptureString(found->second.c_str()));
  }
  bool ReleaseObject(void* object, const char* interfaceId) override
  {
    --*alive;
    if (std::strcmp(interfaceId, Ids::kIConstCaptureString) == 0)
      delete static_cast<IConstCaptureString*>(object);
    else
      delete static_cast<IConstCaptureParam*>(object);
    return true;
  }
  Containers::IConstValueIterator<const char*>* CreateNamesIterator() override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new CFixedMetadata(*this); }
};

TEST(MetadataItems, UnitAndPredicatesReadTheMetadata)
{
  int alive = 0;
  CFixedMetadata metadata;
  metadata.alive = &alive;
  metadata.strings["unit"] = "kHz";
  // A negative value reads as "no" here: -1 makes the object not persistent, while 1 makes it
  // read-only.
  metadata.params["persistent"] = -1;
  metadata.params["read_only"] = 1;
  Objects::CParamInfo info(Objects::kReal, "f", "Hz", nullptr, nullptr, 0, 10, 1, nullptr, &metadata);
  // The text comes back as an array the caller has to free, hence the array form of unique_ptr.
  const std::unique_ptr<char[]> text(GetParamValueText(info, 2));
  EXPECT_STREQ(text.get(), "2.00 kHz"); // the metadata's unit, not the info's
  EXPECT_FALSE(IsPersistentObject(info));
  EXPECT_TRUE(IsReadOnlyObject(info));
  EXPECT_FALSE(IsReferenceObject(info));
  EXPECT_EQ(GetLockedParam(info.GetMetadata()), nullptr);
  // The reads above released what they created. An object kept by one of them would leave the
  // count above zero.
  EXPECT_EQ(alive, 0);

  // Without metadata the two predicates fall back to opposite answers: persistent, but not
  // read-only.
  const Objects::CParamInfo bare;
  EXPECT_TRUE(IsPersistentObject(bare));
  EXPECT_FALSE(IsReadOnlyObject(bare));
}
} // namespace
} // namespace Korva::DataModel
