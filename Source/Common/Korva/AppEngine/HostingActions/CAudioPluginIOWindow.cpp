/*
 * A modal window that edits how a processor's inputs and outputs map to channels. The constructor
 * builds the controls for the widest layout, CreateNative places them in a native window and fills
 * them from the map, and the handlers write each choice back at once. Ok and Cancel change only
 * what RunModal returns, so a caller that wants to drop the edits needs a copy of the map of its
 * own. In the paired arrays side 0 is the inputs and side 1 the outputs.
 */
#include "Korva/AppEngine/HostingActions/CAudioPluginIOWindow.h"

#include "Korva/Audio/DSP/Composites/CProcessorIOMap.h"
#include "Korva/Audio/DSP/Composites/IIOConfiguration.h"
#include "Korva/Audio/Plugin/Processing/IAudioProcessor.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/GUI/Dialogs/CDialogBackground.h"

#include <algorithm>
#include <cstdio>

namespace Korva::AppEngine::HostingActions {
namespace {
namespace NG = Platform::NativeGUI;

constexpr int kMarginX = 15;
constexpr int kMarginY = 10;
constexpr int kSpacing = 4;
constexpr int kLineHeight = 25;
constexpr int kLabelWidth = 110;
constexpr int kCountListWidth = 170;
// Includes the row's label, which leaves 140 - 32 = 108 for the list.
constexpr int kRowWidth = 140;
constexpr int kRowLabelWidth = 32;
// The channel rows wrap into a further column past this height.
constexpr int kMaxRowsHeight = 420;
constexpr int kRowsMargin = 4;

std::string Format(const char* format, int value)
{
  // Longer text would be cut to 63 characters by snprintf; the formats used here stay well below
  // that.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Place(GUI::CWidget& widget, int x, int y, int width, int height)
{
  widget.SetPosition(Core::C2DPoint(x, y));
  widget.SetSize(Core::C2DSize(width, height));
}

} // namespace

CAudioPluginIOWindow::SLabel::SLabel(const std::string& label)
{
  text.GetText().SetValue(label.c_str());
}

// Keeps references to the map, which must outlive the window. The processor is only read here, for
// its widest and its current channel counts. Negative channel numbers count as 0.
CAudioPluginIOWindow::CAudioPluginIOWindow(Audio::DSP::CProcessorIOMap& map,
                                           const Audio::Plugin::IAudioProcessor& processor, int sourceChannels,
                                           int destinationChannels)
    : m_map(map),
      m_widest{processor.GetProcessInfo().GetInputsInfo().GetCount(),
               processor.GetProcessInfo().GetOutputsInfo().GetCount()},
      m_currentCounts{processor.GetCurrentIOConfiguration().GetInputsInfo().GetCount(),
                      processor.GetCurrentIOConfiguration().GetOutputsInfo().GetCount()},
      m_channels{std::max(sourceChannels, 0), std::max(destinationChannels, 0)}
{
  m_counts[0] = std::make_unique<GUI::Widgets::CDropDownList>();
  m_counts[1] = std::make_unique<GUI::Widgets::CDropDownList>();
  m_counts[0]->GetSelectionChangedEvent().AddListener(&m_onInputsCount);
  m_counts[1]->GetSelectionChangedEvent().AddListener(&m_onOutputsCount);
  // A row is made for every possible channel up front, so a later change of the count only shows
  // or hides rows.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < m_widest[side]; ++i)
    {
      SRow row;
      row.label = std::make_unique<SLabel>(Format("%02d.", i + 1));
      row.list = std::make_unique<GUI::Widgets::CDropDownList>();
      // The command lives on the heap, so the address registered as listener stays the same when
      // the row is moved into the vector or the vector grows.
      row.selected =
          std::make_unique<Core::TCommand<CAudioPluginIOWindow>>(this, &CAudioPluginIOWindow::OnChannelChosen);
      row.list->GetSelectionChangedEvent().AddListener(row.selected.get());
      m_rows[side].push_back(std::move(row));
    }
  m_mute.GetWritableInfo().SetMin(0);
  m_mute.GetWritableInfo().SetMax(1);
  m_mute.GetWritableInfo().SetType(DataModel::Objects::kBoolean);
  // Set before the listener is added, so that the initial value is not written back to the map.
  m_mute.SetValue(map.IsMuteUnusedChannels() ? 1 : 0);
  m_mute.GetValueChangedEvent().AddListener(&m_onMute);
  m_muteBox = std::make_unique<DataModel::GUIWidgets::CGUISysParamCheckBox>(&m_mute, false);
  m_muteBox->SetText("Mute unused channels");
  m_ok.SetText("Ok");
  m_cancel.SetText("Cancel");
  m_ok.GetClickedEvent().AddListener(&m_onOk);
  m_cancel.GetClickedEvent().AddListener(&m_onCancel);
  GetDefaultButtonManager().AddButton(&m_ok);
  SetCloseOnEscape(true);
}

// Takes the listeners off while the controls and commands still exist, then closes a native window
// that is still open.
CAudioPluginIOWindow::~CAudioPluginIOWindow()
{
  GetDefaultButtonManager().RemoveAllButtons();
  m_ok.GetClickedEvent().RemoveListener(&m_onOk);
  m_cancel.GetClickedEvent().RemoveListener(&m_onCancel);
  m_mute.GetValueChangedEvent().RemoveListener(&m_onMute);
  m_counts[0]->GetSelectionChangedEvent().RemoveListener(&m_onInputsCount);
  m_counts[1]->GetSelectionChangedEvent().RemoveListener(&m_onOutputsCount);
  for (auto& side : m_rows)
    for (SRow& row : side)
      row.list->GetSelectionChangedEvent().RemoveListener(row.selected.get());
  if (HasNativeWindow())
    CWindowBase::Close();
}

GUI::Widgets::CCheckBoxBase& CAudioPluginIOWindow::GetMuteBox()
{
  return *m_muteBox;
}

// The index of an item is its count plus one, because "Automatic" comes first. With inputs, widest
// 2, automaticCount 2 and automatic true, the items are "Automatic (2)", "0 Inputs", "1 Input" and
// "2 Inputs".
std::vector<std::string> CAudioPluginIOWindow::CountItems(bool inputs, int widest, int automaticCount, bool automatic)
{
  const char* noun = inputs ? "Inputs" : "Outputs";
  std::vector<std::string> items;
  items.push_back(automatic ? Format("Automatic (%d)", automaticCount) : "Automatic");
  for (int n = 0; n <= widest; ++n)
  {
    std::string text = Format("%d ", n) + noun;
    if (n == 1)
      text.pop_back(); // the singular
    items.push_back(text);
  }
  return items;
}

// "None" takes index 0, so the zero-based channel c stands at index c + 1 and is shown as "Channel
// c + 1".
std::vector<std::string> CAudioPluginIOWindow::ChannelItems(int channels)
{
  std::vector<std::string> items{"None"};
  for (int c = 1; c <= channels; ++c)
    items.push_back(Format("Channel %d", c));
  return items;
}

bool CAudioPluginIOWindow::RunModal(NG::INativeWindow* parent)
{
  // Reset on every run, so closing the window without a button, or failing to create it, answers
  // false.
  m_okPressed = false;
  if (HasNativeWindow() || Create(parent))
    CWindow::RunModal();
  // Also takes down a native window left behind by a creation that failed halfway.
  if (HasNativeWindow())
    CWindowBase::Close();
  return m_okPressed;
}

bool CAudioPluginIOWindow::CreateNative(NG::INativeWindow* parent)
{
  if (!CreateNativeWindow(parent, NG::kWindowCloseBox | NG::kWindowTitleBar))
    return false;
  m_content = std::make_unique<GUI::Dialogs::CDialogBackground>();
  // A provisional size, replaced by UpdateRows below.
  m_content->SetSize(Core::C2DSize(400, 200));
  if (!m_content->Create(static_cast<GUI::IWindow&>(*this)))
    return false;
  for (int side = 0; side < 2; ++side)
  {
    m_countLabels[side].host.CreateIn(*m_content);
    m_counts[side]->CreateIn(*m_content);
    m_sideLabels[side].host.CreateIn(*m_content);
    for (SRow& row : m_rows[side])
    {
      row.label->host.CreateIn(*m_content);
      row.list->CreateIn(*m_content);
    }
  }
  m_muteBox->CreateIn(*m_content);
  m_ok.CreateIn(*m_content);
  m_cancel.CreateIn(*m_content);
  // The lists are filled after they have been created in the content, and the window is centred
  // last, once UpdateRows has given it its final size.
  FillCountLists();
  UpdateRows();
  FillChannelLists();
  GetDefaultButtonManager().SetDefaultButton(&m_ok);
  CenterWindow(*this);
  return true;
}

// The number of rows to show. The automatic count, -1, gives 0 and so hides them all; a stored
// count above the widest layout is cut to it.
int CAudioPluginIOWindow::UsedCount(int side) const
{
  const int count = side == 0 ? m_map.GetInputsCount() : m_map.GetOutputsCount();
  return std::clamp(count, 0, m_widest[side]);
}

void CAudioPluginIOWindow::FillCountLists()
{
  // While this is set the handlers return at once, so a selection event raised by filling a list
  // cannot write a half-filled state into the map.
  m_updatingLists = true;
  for (int side = 0; side < 2; ++side)
  {
    const int count = side == 0 ? m_map.GetInputsCount() : m_map.GetOutputsCount();
    GUI::Widgets::CDropDownList& list = *m_counts[side];
    list.RemoveAllItems();
    const std::vector<std::string> items = CountItems(side == 0, m_widest[side], m_currentCounts[side], count == -1);
    for (const std::string& item : items)
      (void)list.AddItem(item.c_str());
    // Count -1 selects index 0, "Automatic", and count 2 selects index 3. A stored count beyond
    // the list selects the last item.
    list.SelectItem(std::clamp(count + 1, 0, static_cast<int>(items.size()) - 1));
  }
  m_updatingLists = false;
}

void CAudioPluginIOWindow::FillChannelLists()
{
  m_updatingLists = true;
  for (int side = 0; side < 2; ++side)
  {
    const std::vector<std::string> items = ChannelItems(m_channels[side]);
    for (int i = 0; i < GetRowCount(side); ++i)
    {
      GUI::Widgets::CDropDownList& list = *m_rows[side][i].list;
      list.RemoveAllItems();
      for (const std::string& item : items)
        (void)list.AddItem(item.c_str());
      // With two channels the list has three items: channel 1 selects index 2, while channel 2
      // would need index 3 and falls back to 0. Negative values select "None" too.
      const int channel = side == 0 ? m_map.GetInputMap(i) : m_map.GetOutputMap(i);
      // A channel beyond the cell's shows as "None" until the user picks.
      list.SelectItem(channel + 1 < static_cast<int>(items.size()) ? std::max(channel + 1, 0) : 0);
    }
  }
  m_updatingLists = false;
}

// Lays out the whole window from the map's counts and resizes it to fit, so it has to run after
// every change of a count.
void CAudioPluginIOWindow::UpdateRows()
{
  int y = kMarginY;
  for (int side = 0; side < 2; ++side)
  {
    Place(m_countLabels[side].host, kMarginX, y + 4, kLabelWidth, kLineHeight - 4);
    Place(*m_counts[side], kMarginX + kLabelWidth, y, kCountListWidth, kLineHeight);
    y += kLineHeight + kSpacing;
  }
  y += 8;
  // Both sides start at this height, 10 + 2 * 29 + 8 = 76, with the outputs to the right of the
  // inputs.
  const int rowsTop = y;
  int x = kMarginX;
  int bottom = rowsTop;
  for (int side = 0; side < 2; ++side)
  {
    const int used = UsedCount(side);
    m_sideShown[side] = used > 0;
    m_sideLabels[side].host.Show(m_sideShown[side]);
    int rowY = rowsTop;
    int columnX = x;
    if (m_sideShown[side])
    {
      Place(m_sideLabels[side].host, x, rowY, kRowWidth, kLineHeight - 5);
      rowY += kLineHeight - 5 + kRowsMargin;
    }
    const int firstRowY = rowY;
    for (int i = 0; i < GetRowCount(side); ++i)
    {
      SRow& row = m_rows[side][i];
      row.shown = i < used;
      row.label->host.Show(row.shown);
      row.list->Show(row.shown);
      if (!row.shown)
        continue;
      // With the side label above, the first row is at 100 and each takes 29. The 14th ends at 477
      // + 25 = 502, within the limit of 520; the 15th would end at 531 and opens the next column.
      if (rowY + kLineHeight > firstRowY + kMaxRowsHeight)
      {
        columnX += kRowWidth + kRowsMargin;
        rowY = firstRowY;
      }
      Place(row.label->host, columnX, rowY + 4, kRowLabelWidth, kLineHeight - 4);
      Place(*row.list, columnX + kRowLabelWidth, rowY, kRowWidth - kRowLabelWidth, kLineHeight);
      rowY += kLineHeight + kRowsMargin;
    }
    bottom = std::max(bottom, rowY);
    // The next side starts right of this one's last column. A side without rows takes no width.
    if (m_sideShown[side])
      x = columnX + kRowWidth + 2 * kRowsMargin;
  }
  y = bottom + (bottom > rowsTop ? kSpacing : 0);
  Place(*m_muteBox, kMarginX, y, 200, kLineHeight);
  y += kLineHeight + kSpacing + 4;
  const Core::C2DSize button = m_ok.GetSize();
  // The widest of the rows, the count lists and the two buttons decides. One column on each side
  // gives x = 15 + 148 + 148 = 311 and so 326, against 310 for the count lists.
  const int width = std::max({x + kMarginX, kMarginX + kLabelWidth + kCountListWidth + kMarginX,
                              2 * kMarginX + 2 * button.width + 10});
  m_cancel.SetPosition(Core::C2DPoint(width - kMarginX - button.width, y));
  m_ok.SetPosition(Core::C2DPoint(width - kMarginX - 2 * button.width - 10, y));
  y += button.height + kMarginY;
  if (m_content != nullptr)
    m_content->SetSize(Core::C2DSize(width, y));
  if (NG::INativeWindow* window = GetNativeWindow())
    window->SetContentSize({width, y});
}

void CAudioPluginIOWindow::OnCountChosen(int side)
{
  if (m_updatingLists)
    return;
  // Undoes the offset of the list: index 0 is -1, automatic, and index 3 is a count of 2.
  const int count = m_counts[side]->GetSelectedIndex() - 1;
  if (side == 0)
    m_map.SetInputsCount(count);
  else
    m_map.SetOutputsCount(count);
  UpdateRows();
  // Reads the channels from the map again, so the rows that have just appeared show what is stored
  // for them.
  FillChannelLists();
}

// All rows share this handler, which is not told which list moved, so it compares each visible row
// with the map. Hidden rows keep their stored channels.
void CAudioPluginIOWindow::OnChannelChosen()
{
  if (m_updatingLists)
    return;
  // Every list's choice is written back; only the one the user moved differs.
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < UsedCount(side); ++i)
    {
      const int channel = m_rows[side][i].list->GetSelectedIndex() - 1;
      const int current = side == 0 ? m_map.GetInputMap(i) : m_map.GetOutputMap(i);
      // A stored channel beyond the lists stays until the user picks one.
      if (channel == -1 && current >= m_channels[side])
        continue;
      // Leaves entries that did not change untouched, so the map's setters run only for a real
      // change.
      if (channel == current)
        continue;
      if (side == 0)
        m_map.SetInputMap(i, channel);
      else
        m_map.SetOutputMap(i, channel);
    }
}

// Takes effect in the map at once, like the lists, without waiting for Ok.
void CAudioPluginIOWindow::OnMuteChanged()
{
  m_map.SetMuteUnusedChannels(m_mute.GetValue() != 0);
}

void CAudioPluginIOWindow::OnOk()
{
  // Set before Close, because RunModal returns this flag once the modal loop has ended.
  m_okPressed = true;
  Close();
}

void CAudioPluginIOWindow::OnCancel()
{
  m_okPressed = false;
  Close();
}

} // namespace Korva::AppEngine::HostingActions
