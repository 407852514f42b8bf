/*
 * Tests the constant classes, the composition that applies a function to a constant, and the
 * readers that restore them from saved data. Two kinds of stream run through the tests: in a full
 * load a missing field is an error and resets the member to its default, while in an incremental
 * load it means "unchanged". The other main subject is ownership, as members may be owned or
 * borrowed from shared instances. Loading may update or replace an owned object, but must neither
 * modify nor delete a borrowed one.
 */
#include "Korva/Math/Functions/CConstant.h"
#include "Korva/Math/Functions/CConstantBinaryFunction.h"
#include "Korva/Math/Compositions/CConstantComposition.h"
#include "Korva/Math/Functions/CConstantFunction.h"
#include "Korva/Math/Functions/FunctionsLibrary.h"
#include "Korva/Math/Functions/TOwnershipWithCloneTypeDeSerializer.h"
#include "Korva/Runtime/CObjectsFactory.h"
#include "Korva/Serialization/DataObjects/CIncrementalMemDataObject.h"
#include "Korva/Serialization/DataObjects/CMemDataObject.h"
#include "Korva/Serialization/Serializers/CTypeSerializer.h"
#include "Korva/Serialization/Xml/CXmlDataObject.h"
#include "Korva/Serialization/Serializers/TRuntimeDeSerializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace Korva::Math {
namespace {
using Serialization::CIncrementalMemDataObject;
using Serialization::CMemDataObject;
using Serialization::CTypeSerializer;

// Takes the cast type and the requested interface id from the same I, so they cannot disagree. The
// result is null if the class doesn't offer that interface.
template <class I>
std::unique_ptr<I> Create(const char* classId)
{
  return std::unique_ptr<I>(static_cast<I*>(Runtime::CreateObject(classId, I::GetInterfaceId())));
}

// A counting function whose destruction is seen, to prove what a reader deletes.
class CTrackedFunction : public virtual IFunction
{
public:
  // The counter is borrowed and must outlive this object and all its clones.
  explicit CTrackedFunction(int* deletions) : m_deletions(deletions) {}
  ~CTrackedFunction() override { ++*m_deletions; }
  bool SerializeTo(Serialization::IWriteDataStream&) const override { return true; }
  const char* GetTypeId() const override { return "{00000000-0000-0000-0000-00000000AAAA}"; }
  double Evaluate(double x) const override { return x + 1; }
  // A clone shares the counter, so deletions of the original and of its clones add up in one
  // total.
  IFunction* Clone() const override { return new CTrackedFunction(m_deletions); }
  // Always succeeds and reads nothing, so the outcome of a test depends only on how the reader
  // handles the object.
  bool DeSerializeFrom(const Serialization::IReadDataStream&) override { return true; }

private:
  int* m_deletions;
};

TEST(Constants, ValueIsSavedAndReadBackOrResetInAFullLoad)
{
  CConstant constant(0.5);
  CMemDataObject saved;
  ASSERT_TRUE(constant.SerializeTo(saved));
  double value = 0;
  ASSERT_TRUE(saved.ReadDouble("value", value));
  EXPECT_EQ(value, 0.5);
  // Starts from 7 so that a load that did nothing would be noticed.
  CConstant loaded(7);
  EXPECT_TRUE(loaded.DeSerializeFrom(saved));
  EXPECT_EQ(loaded.GetValue(), 0.5);

  CMemDataObject empty;
  // A full load without the value fails, yet still changes the object: 0.5 becomes 0. Callers
  // can't count on the old value after false.
  EXPECT_FALSE(loaded.DeSerializeFrom(empty));
  EXPECT_EQ(loaded.GetValue(), 0.0);

  loaded.SetValue(3);
  // The same missing field in an incremental stream is no error, and the 3 set before stays.
  CIncrementalMemDataObject incremental(nullptr, true, nullptr);
  EXPECT_TRUE(loaded.DeSerializeFrom(incremental));
  EXPECT_EQ(loaded.GetValue(), 3.0);

  CConstantFunction function(2);
  EXPECT_FALSE(function.DeSerializeFrom(empty));
  EXPECT_EQ(function.Evaluate(99), 0.0);
  CConstantBinaryFunction binary(4);
  EXPECT_EQ(binary.Evaluate(1, 2), 4.0);
  EXPECT_TRUE(binary.DeSerializeFrom(incremental));
  // The clone carries the value 4 and ignores its arguments; the temporary owner frees it after
  // the comparison.
  EXPECT_EQ(std::unique_ptr<IBinaryFunction>(binary.Clone())->Evaluate(5, 6), 4.0);
}

TEST(Constants, FactoriesServeOnlyTheirInterface)
{
  // CConstant is a registered class, but it is no IFunction, so the factory returns null.
  EXPECT_EQ(Runtime::CreateObject(CConstant::GetClassId(), IFunction::GetInterfaceId()), nullptr);
  const auto constant = Create<IConstant>(CConstant::GetClassId());
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->GetValue(), 0.0);
  EXPECT_NE(Create<IFunction>(CConstantFunction::GetClassId()), nullptr);
  EXPECT_NE(Create<IBinaryFunction>(CConstantBinaryFunction::GetClassId()), nullptr);
  const auto composition = Create<IConstant>(CConstantComposition::GetClassId());
  ASSERT_NE(composition, nullptr);
  // A composition made by the factory can be used at once, without setting its members.
  EXPECT_EQ(composition->GetValue(), 0.0);
}

TEST(Constants, TypedFieldFormAndItsReaders)
{
  // The name of the content field depends on the class id. The expected text is fixed here so that
  // a change in how it is formed, which would alter the saved form, fails the test.
  EXPECT_EQ(CTypeSerializer::ContentName(CConstant::GetClassId()),
            "Y29udGVudHs4Nzk0QUNCQS0xQ0M4LTRhYjgtOTAyRi0zQTJDMzUyRTY2Q0V9");

  // A null field saves only "isNull" and loads back as null.
  CMemDataObject nullField;
  ASSERT_TRUE(CTypeSerializer(nullptr).SerializeTo(nullField));
  EXPECT_EQ(nullField.GetCount(), 1);
  IConstant* target = nullptr;
  // Success with a null target is a valid result, so callers must check the pointer as well as the
  // return value.
  EXPECT_TRUE(Serialization::TRuntimeDeSerializer<IConstant>(&target).DeSerializeFrom(nullField));
  EXPECT_EQ(target, nullptr);

  // Values under the plain "content" load the same.
  CMemDataObject plain;
  ASSERT_TRUE(plain.WriteBool("isNull", false));
  ASSERT_TRUE(plain.WriteString("type", CConstant::GetClassId()));
  CConstant source(0.25);
  ASSERT_TRUE(plain.WriteObject("content", source));
  // The target is still null from the read above, so the reader has to create the object from its
  // type; the test owns it afterwards.
  ASSERT_TRUE(Serialization::TRuntimeDeSerializer<IConstant>(&target).DeSerializeFrom(plain));
  std::unique_ptr<IConstant> owner(target);
  EXPECT_EQ(target->GetValue(), 0.25);

  // The class id respelled in lower case names no class.
  CMemDataObject lower;
  ASSERT_TRUE(lower.WriteBool("isNull", false));
  ASSERT_TRUE(lower.WriteString("type", "{72e2e475-5248-41cb-bbe2-9e1f1e4baf30}"));
  IFunction* function = nullptr;
  // Ids are matched by their exact text. The failed read leaves the pointer null, so there is
  // nothing to free.
  EXPECT_FALSE(Serialization::TRuntimeDeSerializer<IFunction>(&function).DeSerializeFrom(lower));
  EXPECT_EQ(function, nullptr);
}

TEST(Constants, CompositionValueCloneAndXmlRoundTrip)
{
  // The raw pointer is kept only to change the value later. The composition owns the constant, so
  // the test must not delete it.
  CConstant* constant = new CConstant(2);
  // The one flag covers both members, which is why the shared Square is cloned first: owning the
  // shared instance itself would end in deleting it.
  CConstantComposition composition(FunctionsLibrary::SquareInstance().Clone(), constant, true);
  EXPECT_EQ(composition.GetValue(), 4.0);
  constant->SetValue(3);
  // The value is computed on each call and not stored, so changing the constant shows at once: 3
  // squared is 9.
  EXPECT_EQ(composition.GetValue(), 9.0);

  Serialization::CXmlDataObject document("Root", 0);
  // The wrapper also saves the class id, without which the reader could not tell which IConstant
  // to create.
  ASSERT_TRUE(document.WriteObject("c", CTypeSerializer(&composition)));
  char* text = nullptr;
  ASSERT_TRUE(document.SaveToString(text));
  // SaveToString hands over a new array, which has to be freed with delete[].
  const std::unique_ptr<char[]> textOwner(text);
  Serialization::CXmlDataObject reloaded("Root", 0);
  ASSERT_TRUE(reloaded.LoadFromString(text, std::strlen(text)));
  IConstant* loaded = nullptr;
  Serialization::TRuntimeDeSerializer<IConstant> reader(&loaded);
  ASSERT_TRUE(reloaded.ReadObject("c", reader));
  const std::unique_ptr<IConstant> owner(loaded);
  EXPECT_STREQ(loaded->GetTypeId(), CConstantComposition::GetClassId());
  // 9 needs both members restored: the constant 3 and the squaring function.
  EXPECT_EQ(loaded->GetValue(), 9.0);
}

TEST(Constants, CompositionFallsBackToItsDefaultsInAFullLoad)
{
  // The old function always returns 5, so the 3 expected below can't come from it.
  CConstantComposition composition(new CConstantFunction(5), new CConstant(1), true);
  CMemDataObject onlyConstant;
  CConstant three(3);
  ASSERT_TRUE(onlyConstant.WriteObject("constFunction", CTypeSerializer(&three)));
  // The missing function makes the load fail, but the constant that is present is still taken
  // over.
  EXPECT_FALSE(composition.DeSerializeFrom(onlyConstant));
  EXPECT_EQ(composition.GetFunction(), &FunctionsLibrary::IdentityInstance());
  // The fallback is the shared identity instance, so it must be marked as borrowed or the
  // composition would delete it.
  EXPECT_FALSE(composition.OwnsFunction());
  EXPECT_EQ(composition.GetValue(), 3.0);

  // A copy clones the function even when the source only borrows it, and owns that clone. Its
  // lifetime is then independent of the source.
  const CConstantComposition copy(composition);
  EXPECT_NE(copy.GetFunction(), &FunctionsLibrary::IdentityInstance());
  EXPECT_TRUE(copy.OwnsFunction());
  EXPECT_EQ(copy.GetValue(), 3.0);
}

TEST(Constants, MembersMarkedNullNeverLeaveANullOrDeleteASharedInstance)
{
  // Saved data marking both members null: a failed load that keeps a usable
  // composition (identity, shared and not deleted; constant 0).
  CMemDataObject nulls;
  ASSERT_TRUE(nulls.WriteObject("function", CTypeSerializer(nullptr)));
  ASSERT_TRUE(nulls.WriteObject("constFunction", CTypeSerializer(nullptr)));
  for (const bool incremental : {false, true})
  {
    // Starts with a borrowed function and no constant at all, the state in which a load could most
    // easily leave a null behind or delete the shared instance.
    CConstantComposition composition(&FunctionsLibrary::IdentityInstance(), nullptr, false);
    EXPECT_EQ(composition.GetValue(), 0.0); // a null member is no crash
    if (incremental)
    {
      CIncrementalMemDataObject stream(nullptr, true, nullptr);
      // Only the function is mentioned here. The constant, null since construction, must still be
      // present after the load, as the checks below require.
      ASSERT_TRUE(stream.WriteObject("function", CTypeSerializer(nullptr)));
      EXPECT_FALSE(composition.DeSerializeFrom(stream));
    }
    else
    {
      EXPECT_FALSE(composition.DeSerializeFrom(nulls));
    }
    ASSERT_NE(composition.GetFunction(), nullptr);
    ASSERT_NE(composition.GetConstant(), nullptr);
    EXPECT_EQ(composition.GetValue(), 0.0);
  }
  EXPECT_EQ(FunctionsLibrary::IdentityInstance().Evaluate(2), 2.0); // still alive
}

TEST(Constants, OwnedFieldReaderUpdatesOwnedInPlaceAndNeverTouchesShared)
{
  using CHolder = Core::TOwnershipWithClone<const IConstant>;
  CConstant savedValue(8);
  CMemDataObject sameType;
  ASSERT_TRUE(CTypeSerializer(&savedValue).SerializeTo(sameType));

  // Owned object of the saved class: updated in place.
  CConstant* owned = new CConstant(1);
  // The holder owns the object from here on; the raw pointer serves only to check that the address
  // stays the same.
  CHolder holder(owned, CHolder::Owned);
  Serialization::TOwnershipWithCloneTypeDeSerializer<IConstant> reader(holder);
  ASSERT_TRUE(reader.DeSerializeFrom(sameType));
  // Keeping the address means other pointers to the object stay valid when the saved class is the
  // same.
  EXPECT_EQ(holder.Get(), owned);
  EXPECT_EQ(owned->GetValue(), 8.0);

  // A different class replaces it (the old one is deleted by the holder).
  CConstantComposition composition;
  CMemDataObject otherType;
  ASSERT_TRUE(CTypeSerializer(&composition).SerializeTo(otherType));
  // The reader works on the holder itself and can be reused. After this call the pointer named
  // owned dangles.
  ASSERT_TRUE(reader.DeSerializeFrom(otherType));
  EXPECT_STREQ(holder->GetTypeId(), CConstantComposition::GetClassId());
  EXPECT_TRUE(holder.IsOwned());

  // A shared function: an incremental change without "type" goes to a private
  // clone; a null mark or a failed read never deletes the shared object.
  int deletions = 0;
  // This object lives on the stack, so any attempt to delete it through the holder would be a
  // serious error, not just a wrong count.
  CTrackedFunction shared(&deletions);
  Core::TOwnershipWithClone<const IFunction> functionHolder(&shared,
                                                            Core::TOwnershipWithClone<const IFunction>::Borrowed);
  Serialization::TOwnershipWithCloneTypeDeSerializer<IFunction> functionReader(functionHolder);
  // With no "type" in the stream, the class has to come from the object already held, which
  // therefore must not be null.
  CIncrementalMemDataObject change(nullptr, true, nullptr);
  ASSERT_TRUE(change.WriteBool("isNull", false));
  ASSERT_TRUE(change.WriteObject("content", shared));
  ASSERT_TRUE(functionReader.DeSerializeFrom(change));
  EXPECT_NE(functionHolder.Get(), &shared);
  EXPECT_TRUE(functionHolder.IsOwned());
  // Set drops the previous object. That was the owned clone, so the count goes from 0 to 1.
  functionHolder.Set(&shared, Core::TOwnershipWithClone<const IFunction>::Borrowed);
  EXPECT_EQ(deletions, 1); // the private clone, not the shared object

  CIncrementalMemDataObject markNull(nullptr, true, nullptr);
  ASSERT_TRUE(markNull.WriteBool("isNull", true));
  // Reading the null mark succeeds and empties the holder; the borrowed object is merely let go.
  ASSERT_TRUE(functionReader.DeSerializeFrom(markNull));
  EXPECT_EQ(functionHolder.Get(), nullptr);
  EXPECT_EQ(deletions, 2); // the clone the change would have gone to

  // Puts the shared object back, since the null mark left the holder empty and the next check
  // needs something to preserve.
  functionHolder.Set(&shared, Core::TOwnershipWithClone<const IFunction>::Borrowed);
  CMemDataObject unknown;
  ASSERT_TRUE(unknown.WriteBool("isNull", false));
  ASSERT_TRUE(unknown.WriteString("type", "{00000000-0000-0000-0000-000000000000}"));
  // When the type can't be created, the holder keeps what it had. This differs from the
  // composition above, which replaces its members by defaults when a full load fails.
  EXPECT_FALSE(functionReader.DeSerializeFrom(unknown));
  EXPECT_EQ(functionHolder.Get(), &shared);
  EXPECT_EQ(deletions, 2);
}
} // namespace
} // namespace Korva::Math
