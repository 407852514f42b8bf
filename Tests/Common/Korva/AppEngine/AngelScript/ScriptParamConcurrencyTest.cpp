// A script moves a parameter in a loop on the engine's thread while a GUI
// thread moves the same parameter. The parameter is a model's locked one,
// as the model puts in the dictionary for objects shared between threads;
// the proxies add no state of their own that the GUI thread could race on.
// Run it under the sanitizer builds (ThreadSanitizer reports any race even
// on a run that happened to give the right value).
#include "ScriptModelFixture.h"

#include <gtest/gtest.h>

#include "Korva/DataModel/Objects/Params/CMTCaptureParam.h"
#include "Korva/System/Locks/CCriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Korva::AppEngineAngelScript {
namespace {

TEST(ScriptParamConcurrency, AScriptLoopAndTheGUIMoveOneParameterTogether)
{
  Testing::CScriptModel model;
  System::CCriticalSection ownerLock;
  auto* param = new DataModel::Objects::CMTCaptureParam(&ownerLock);
  param->GetWritableInfo().SetMax(1e12);
  model.objects.AddObject(
      "gain",
      DataModel::Objects::ExposeStoredObject<DataModel::IConstCaptureParam, DataModel::ICaptureParam>(param, true),
      true);
  ASSERT_TRUE(model.Start(AngelScriptEngine::EScriptCallForm::kNative,
                          "void Move() { for (int i = 0; i < 20000; i++) { gain += 1; gain -= 1; } gain += 1; }"))
      << model.Messages();

  std::atomic<bool> stop{false};
  std::atomic<int> guiMoves{0};
  std::thread gui([&] {
    while (!stop.load())
    {
      param->SetValue(0.5);
      guiMoves.fetch_add(1);
    }
  });
  bool ran = true;
  for (int round = 0; round < 5 && ran; ++round)
    ran = model.Run("Move();");
  stop.store(true);
  gui.join();
  EXPECT_TRUE(ran) << model.Messages();
  EXPECT_GT(guiMoves.load(), 0);
  // Alone again, the script's steps land exactly.
  EXPECT_EQ(model.Evaluate("gain = 3; gain += 1; return \"\" + gain;"), "4");
}

} // namespace
} // namespace Korva::AppEngineAngelScript
