/*
 * Formats the source's value with the link's converter and stores the text in the destination. The
 * source hooks give the converter the description of the current source, and both they and the
 * converter's change event lead back to the same copy.
 */
#include "Korva/DataModel/Objects/Links/CCaptureParamToStringLink.h"

#include <memory>

namespace Korva::DataModel::Objects {

CCaptureParamToStringLink::CCaptureParamToStringLink(IConstCaptureParam* source, ICaptureString* destination,
                                                     System::IThreadInvoker* refreshScheduler)
    : m_converter(refreshScheduler)
{
  m_converter.GetChangeEvent().AddListener(m_converterListener);
  // Set here so that this link's hooks run: the converter formats with the
  // source's unit and converter from the start.
  SetSource(source);
  SetDestination(destination);
  // The copy made while setting the source had no destination yet, so the first text is written
  // here.
  CopyUnlessOnlyOnModification();
}

CCaptureParamToStringLink::~CCaptureParamToStringLink()
{
  // Members die in reverse order, the listener before the converter, so it must be removed here;
  // doing it first also keeps SetInfo from causing another copy.
  m_converter.GetChangeEvent().RemoveListener(&m_converterListener);
  m_converter.SetInfo(nullptr);
}

void CCaptureParamToStringLink::UpdateDestination()
{
  IConstCaptureParam* source = GetSource();
  ICaptureString* destination = GetDestination();
  if (source == nullptr || destination == nullptr)
    return;
  char* text = nullptr;
  m_converter.ToText(*source, text);
  // Takes over the array ToText allocated and frees it after SetValue has read it.
  const std::unique_ptr<char[]> owner(text);
  destination->SetValue(text != nullptr ? text : "");
}

void CCaptureParamToStringLink::OnSourceChanging()
{
  m_converter.SetInfo(nullptr);
  CopyUnlessOnlyOnModification();
}

void CCaptureParamToStringLink::OnSourceChanged()
{
  // Without a source the converter gets no info and the copy returns early, so the string keeps
  // its last text.
  m_converter.SetInfo(GetSource() != nullptr ? &GetSource()->GetInfo() : nullptr);
  CopyUnlessOnlyOnModification();
}

void CCaptureParamToStringLink::CopyUnlessOnlyOnModification()
{
  if (!IsOnlyOnModification())
    UpdateDestination();
}

} // namespace Korva::DataModel::Objects
