// Each widget drawn at scales 1 and 2 into an image surface and compared
// with a small expected image painted with plain cairo calls; all of them,
// with the buttons, pads, texts, graphs and the toolkit-drawn system
// widgets, laid out on a contact sheet saved under the build folder
// (GUIWidgets-contact-sheet.png) for a person to look at.
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageActionButton.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageGroupBox.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamButton.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUIImageParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/Buttons/CGUISysActionButton.h"
#include "Korva/DataModel/GUIWidgets/Pads/CGUIParamMouseCoordinates.h"
#include "Korva/DataModel/GUIWidgets/Pads/CParamScratchPad.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamCheckBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamDropDownList.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysParamTextEditBox.h"
#include "Korva/DataModel/GUIWidgets/System/CGUISysStringEditBox.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextWidget.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringEditableViewer.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIStringViewer.h"
#include "Korva/DataModel/Objects/Params/CCaptureString.h"
#include "Korva/DataModel/Objects/Text/CEnumToText.h"
#include "Platform/NativeGUI/Offscreen/COffscreenView.h"
#include "Korva/DataModel/GUIWidgets/Pads/CGUIImageParamJoystick.h"
#include "Korva/DataModel/GUIWidgets/Knobs/CGUIImageParamKnob.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamLinearMeter.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamMeter.h"
#include "Korva/DataModel/GUIWidgets/Linear/CGUIImageParamToggleSwitch.h"
#include "Korva/DataModel/GUIWidgets/Text/CGUIParamTextControl.h"
#include "Korva/DataModel/GUIWidgets/Linear/CSkinLinearParamSlider.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIColorScaleViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveGridViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveOverTimeColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUICurveViewer.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIRuler.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUISurfaceColorMap.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CGUIXYZoomSelector.h"
#include "Korva/DataModel/GUIWidgets/Graphs/CXYCurvesViewer.h"

#include "../../GUI/OffscreenWidgets.h"
#include "../../Graphics/ImageComparison.h"
#include "GraphTestSupport.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korva::DataModel::GUIWidgets {
namespace {
using namespace Testing;
namespace GT = Graphics::Testing;

using CPainter = std::function<void(cairo_t*)>;

// Works in the context's current units, so the same numbers serve every scale. Colour bytes are
// divided by 255 for cairo's 0 to 1 range: 230 becomes about 0.902.
void Fill(cairo_t* cr, double x, double y, double w, double h, CColor colour)
{
  cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// A widget of the sheet: how it is made and what it must look like.
struct CSample
{
  // Serves as caption on the sheet and as label in failure messages. Only the pointer is kept, so
  // it must outlive the sample; the string literals used here do.
  const char* name;
  std::unique_ptr<GUI::CLightWidget> widget;
  CPainter expected; // null: only shown on the sheet
};

// A toolkit-drawn system widget as its view shows it at scale 2.
struct CSystemPicture
{
  std::string name;
  // Not freed by this struct, so copies made as the vector grows are harmless; CSystemWidgets
  // destroys each surface once.
  cairo_surface_t* picture;
};

// The red part tells the frames apart: frame 16 gives 64 and frame 32 gives 128. Neighbours differ
// by 4, more than the comparison's tolerance of 1, so a picture one frame off fails. Frame 63
// gives 252; from 64 on the byte would wrap.
CColor Frame(int frame) { return CColor(static_cast<unsigned char>(frame * 4), 90, 160); }

CStripImage* Strip(C2DSize frame, int frames) { return new CStripImage(frame, frames, Frame); }

// Builds every light widget together with the parameters, curves and clock it shows. The widgets
// keep pointers to these members and one curve captures this, so a sheet must stay where it was
// made. The order of samples is also the order of the cells on the contact sheet.
struct CSheet
{
  CSheet()
  {
    // Half-way values make most expected pictures easy to work out by hand. The parameters must
    // have their values before the widgets are drawn.
    for (CRecordedParam* p : {&knobParam, &sliderParam, &meterParam, &levelParam, &xParam, &yParam})
      p->param.SetValue(0.5);
    levelParam.param.SetValue(0.75);
    {
      auto* knob = new CGUIImageParamKnob(&knobParam.param, nullptr);
      knob->GetKnobGraphics().SetImagesCount(64);
      // Every state gets the same strip, so the picture depends on the value alone and not on the
      // state the knob happens to be in.
      for (int state = 0; state < PushableWidget::kStatesCount; ++state)
        knob->GetKnobGraphics().SetImage(state, Strip(C2DSize(24, 24), 64), nullptr);
      // Sizes the knob to one 24 by 24 frame, so it has to follow the images and their count.
      knob->GetKnobGraphics().SizeToImages();
      // At 0.5 the strip of 64 frames shows frame 32, whether counted as 0.5 × 64 = 32 or as 0.5 ×
      // 63 = 31.5 rounded up.
      samples.push_back({"knob", std::unique_ptr<GUI::CLightWidget>(knob),
                         [](cairo_t* cr) { Fill(cr, 0, 0, 24, 24, Frame(32)); }});
    }
    {
      auto* slider = new CSkinLinearParamSlider(&sliderParam.param, nullptr);
      slider->SetHorizontal(true);
      CSkinParamLinearSliderGraphics& g = slider->GetSliderGraphics();
      g.GetTrack().SetMarginBefore(10);
      g.GetTrack().SetMarginAfter(10);
      for (int state = 0; state < 4; ++state)
      {
        // The normal and selected tracks have the same size but different colours, so the point
        // where one gives way to the other can be seen.
        g.GetTrack().GetNormalImages().SetImage(state, Solid(C2DSize(200, 20), CColor(40, 40, 60)), nullptr);
        g.GetTrack().GetSelectedImages().SetImage(state, Solid(C2DSize(200, 20), CColor(230, 120, 30)), nullptr);
        g.GetThumb().GetCatalog().SetImage(state, Solid(C2DSize(21, 31), CColor(220, 220, 220)), nullptr);
      }
      g.GetTrack().SizeToImages();
      g.GetThumb().SizeToImages();
      // The whole slider takes its size from its parts, so the track and the thumb are sized
      // first. It becomes 200 by 31: the track's length and the taller thumb's height.
      g.SetSize(g.ComputeSize());
      slider->GetControl().SetPositionsCount(-1);
      // Set again after the count, so the picture does not depend on what changing the count does
      // to the earlier 0.5.
      slider->GetControl().SetPosition(0.5);
      // The margins leave 200 - 20 = 180 pixels of travel, so 0.5 puts the centre at 10 + 90 =
      // 100, where the selected colour ends. The thumb's left edge is 100 - 10.5 = 89.5, drawn at
      // 90, and the track's top is (31 - 20) / 2 = 5.5, drawn at 6: both halves round up.
      samples.push_back({"slider", std::unique_ptr<GUI::CLightWidget>(slider), [](cairo_t* cr) {
                           Fill(cr, 0, 6, 100, 20, CColor(230, 120, 30));
                           Fill(cr, 100, 6, 100, 20, CColor(40, 40, 60));
                           Fill(cr, 90, 0, 21, 31, CColor(220, 220, 220));
                         }});
    }
    {
      auto* meter = new CGUIImageParamLinearMeter(&levelParam.param);
      meter->GetViewer().SetPositionsCount(-1);
      CGUIImageParamLinearMeterGraphics& g = meter->GetMeterGraphics();
      for (int state = 0; state < 2; ++state)
      {
        g.GetTrack().GetNormalImages().SetImage(state, Solid(C2DSize(12, 80), CColor(30, 50, 30)), nullptr);
        g.GetTrack().GetSelectedImages().SetImage(state, Solid(C2DSize(12, 80), CColor(60, 220, 60)), nullptr);
      }
      g.GetTrack().SizeToImages();
      // The thumb has no images in this sample, and the expected picture shows none: the meter is
      // its track alone.
      g.GetThumb().SizeToImages();
      g.SetSize(g.ComputeSize());
      // Comes last, once the count, the images and the size are in place.
      meter->GetMeterGraphics().UpdateValue();
      // The level rises from the bottom: 0.75 × 80 = 60 selected pixels, from y 20 down to 80,
      // under 20 normal ones. A value other than 0.5 also shows which end is filled.
      samples.push_back({"level meter", std::unique_ptr<GUI::CLightWidget>(meter), [](cairo_t* cr) {
                           Fill(cr, 0, 0, 12, 20, CColor(30, 50, 30));
                           Fill(cr, 0, 20, 12, 60, CColor(60, 220, 60));
                         }});
    }
    {
      auto* meter = new CGUIImageParamMeter(&meterParam.param);
      meter->GetMeterGraphics().SetImagesCount(32);
      // Only image 1 is set, so the expected picture also pins down which image this meter draws.
      meter->GetMeterGraphics().SetImage(1, Strip(C2DSize(30, 16), 32), nullptr);
      meter->GetMeterGraphics().SizeToImages();
      // At 0.5 the 32 frames show frame 16, a red of 64.
      samples.push_back({"image meter", std::unique_ptr<GUI::CLightWidget>(meter),
                         [](cairo_t* cr) { Fill(cr, 0, 0, 30, 16, Frame(16)); }});
    }
    {
      // Made without a parameter: the pushed state is set by hand below, with no mouse and no
      // value behind it.
      auto* toggle = new CGUIImageParamToggleSwitch(nullptr);
      // Each state has its own red, 50 × state, so the drawn colour names the state. The expected
      // 200 is state 4, and 250 for state 5 is the last that fits in a byte.
      for (int state = 0; state < PushableWidget::kStatesCount; ++state)
        toggle->GetImages().SetImage(state, Solid(C2DSize(20, 20), CColor(50 * state, 60, 60)), nullptr);
      toggle->GetImages().SizeToImages();
      toggle->GetPushableState().SetPushed(true);
      samples.push_back({"switch pushed", std::unique_ptr<GUI::CLightWidget>(toggle),
                         [](cairo_t* cr) { Fill(cr, 0, 0, 20, 20, CColor(200, 60, 60)); }});
    }
    {
      auto* box = new CGUIImageGroupBox();
      // Pieces run row by row from the top left: 6 by 6 corners, edges 4 long and 6 thick, and a 4
      // by 4 centre at index 4.
      const C2DSize sizes[9] = {{6, 6}, {4, 6}, {6, 6}, {6, 4}, {4, 4}, {6, 4}, {6, 6}, {4, 6}, {6, 6}};
      for (int piece = 0; piece < 9; ++piece)
      {
        // In this numbering the corners are 0, 2, 6 and 8, and the edges are the odd indices.
        const bool corner = piece % 2 == 0 && piece != 4;
        const CColor colour = piece == 4 ? CColor(240, 240, 230) : corner ? CColor(90, 40, 40) : CColor(160, 90, 90);
        box->GetBoxGraphics().SetPieceImage(piece, Solid(sizes[piece], colour), nullptr);
      }
      box->SetSize(C2DSize(50, 30));
      // The box is larger than its pieces, so edges and centre must grow while the corners keep 6
      // by 6. The centre is 50 - 12 = 38 by 30 - 12 = 18, and the far corners start at 50 - 6 = 44
      // and 30 - 6 = 24. Painting the edge colour first and the rest over it leaves just the
      // edges.
      samples.push_back({"group box", std::unique_ptr<GUI::CLightWidget>(box), [](cairo_t* cr) {
                           Fill(cr, 0, 0, 50, 30, CColor(160, 90, 90));
                           Fill(cr, 6, 6, 38, 18, CColor(240, 240, 230));
                           for (const auto& [x, y] : {std::pair{0, 0}, {44, 0}, {0, 24}, {44, 24}})
                             Fill(cr, x, y, 6, 6, CColor(90, 40, 40));
                         }});
    }
    {
      auto* joystick = new CGUIImageParamJoystick(&xParam.param, &yParam.param, nullptr, nullptr);
      CImageJoystickGraphics& g = joystick->GetJoystickGraphics();
      for (int state = 0; state < PushableWidget::kStatesCount; ++state)
        g.SetThumbImage(state, Solid(C2DSize(10, 10), CColor(30, 30, 200)), nullptr);
      g.SetThumbSize(C2DSize(-1, -1));
      joystick->SetSize(C2DSize(40, 40));
      // The 10 pixel thumb has 40 - 10 = 30 pixels to travel, so 0.5 on both axes puts it at 15,
      // 15. Around it the picture must stay transparent. A centred thumb looks the same whichever
      // way an axis runs, so direction is not covered here.
      samples.push_back({"joystick", std::unique_ptr<GUI::CLightWidget>(joystick),
                         [](cairo_t* cr) { Fill(cr, 15, 15, 10, 10, CColor(30, 30, 200)); }});
    }
    {
      auto* text = new CGUIParamTextControl(&knobParam.param, nullptr, &invoker, false, true);
      text->GetTextGraphics().GetTextDrawer().SetBackgroundColor(CColor(250, 250, 240));
      samples.push_back({"text control", std::unique_ptr<GUI::CLightWidget>(text), nullptr});
    }
    AddButtonsPadsAndTexts();
    AddGraphs();
  }

  // Shown only: their drawings are their strips' and texts', checked above
  // and by the text tests; the pads draw nothing and show as their outline.
  void AddButtonsPadsAndTexts()
  {
    {
      // No action is attached: the button is only drawn, never clicked.
      auto* button = new CGUIImageActionButton(nullptr, nullptr);
      for (int state = 0; state < PushableWidget::kStatesCount; ++state)
        button->GetImages().SetImage(state, Solid(C2DSize(40, 20), CColor(40 + 40 * state, 120, 70)), nullptr);
      button->GetImages().SizeToImages();
      samples.push_back({"action button", std::unique_ptr<GUI::CLightWidget>(button), nullptr});
    }
    {
      auto* button = new CGUIImageParamButton(&buttonParam.param);
      for (int state = 0; state < PushableWidget::kStatesCount; ++state)
        button->GetStripGraphics().SetImage(state, Strip(C2DSize(30, 20), 2), nullptr);
      // Two frames per state, one for each position of the button. The count has to be known
      // before SizeToImages, which would otherwise not know how wide one frame of the strip is.
      button->GetStripGraphics().SetImagesCount(2);
      button->GetStripGraphics().SizeToImages();
      samples.push_back({"parameter button", std::unique_ptr<GUI::CLightWidget>(button), nullptr});
    }
    {
      auto* list = new CGUIImageParamDropDownList(&listParam.param, nullptr, nullptr);
      for (int state = 0; state < PushableWidget::kStatesCount; ++state)
        list->GetImages().SetImage(state, Solid(C2DSize(60, 20), CColor(30, 30, 70 + state * 40)), nullptr);
      list->GetImages().SizeToImages();
      samples.push_back({"drop-down list button", std::unique_ptr<GUI::CLightWidget>(list), nullptr});
    }
    {
      auto* pad = new CParamScratchPad(nullptr, nullptr, nullptr, nullptr);
      pad->SetSize(C2DSize(60, 40));
      samples.push_back({"scratch pad (draws nothing)", std::unique_ptr<GUI::CLightWidget>(pad), nullptr});
    }
    {
      auto* pad = new CGUIParamMouseCoordinates(&xParam.param, &yParam.param);
      pad->SetSize(C2DSize(60, 40));
      samples.push_back({"mouse coordinates (draws nothing)", std::unique_ptr<GUI::CLightWidget>(pad), nullptr});
    }
    {
      // Shares one string with the editable viewer below, so both cells should show the same text.
      auto* viewer = new CGUIStringViewer(&title, true, true);
      viewer->SetSize(C2DSize(120, 18));
      samples.push_back({"string viewer", std::unique_ptr<GUI::CLightWidget>(viewer), nullptr});
    }
    {
      auto* editable = new CGUIStringEditableViewer(&title, true, false);
      editable->SetSize(C2DSize(120, 18));
      samples.push_back({"editable string viewer", std::unique_ptr<GUI::CLightWidget>(editable), nullptr});
    }
    {
      // Shows a text rather than a number: listParam holds 1 and carries the three enumeration
      // texts.
      auto* text = new CGUIParamTextWidget(&listParam.param, &invoker, true, true);
      text->SetSize(C2DSize(80, 18));
      samples.push_back({"parameter text", std::unique_ptr<GUI::CLightWidget>(text), nullptr});
    }
  }

  // The graphs, shown only: their pixels are checked by their own tests.
  void AddGraphs()
  {
    {
      auto* grid = new CGUICurveGridViewer(&response.curve);
      // 11 positions across 200 pixels and 5 across 80 both make steps of about 20 pixels, so the
      // grid comes out nearly square.
      grid->GetViewer().GetXConfig().SetPositionsCount(11);
      grid->GetViewer().GetYConfig().SetPositionsCount(5);
      CGridGraphics& g = grid->GetGridGraphics();
      g.SetColor(CColor(190, 190, 200));
      g.SetOriginColor(CColor(90, 90, 110));
      g.SetSubdivColor(CColor(225, 225, 232));
      g.SetXSubdivCount(1);
      grid->SetSize(C2DSize(200, 80));
      samples.push_back({"curve grid", std::unique_ptr<GUI::CLightWidget>(grid), nullptr});
    }
    // The same curve in three styles, so their cells can be compared with one another.
    for (const int style : {CCurveGraphics::kLine, CCurveGraphics::kFilled, CCurveGraphics::kBarGraph})
    {
      auto* graph = new CGUICurveViewer(&response.curve);
      CCurveGraphics& g = graph->GetCurveGraphics();
      g.SetColor(CColor(30, 110, 200));
      g.SetGraphStyle(style);
      g.SetAntiAlias(true);
      g.SetLineWidth(style == CCurveGraphics::kLine ? 2 : 1);
      // Bars need a limited number of positions: 40 over 200 pixels leaves about 5 pixels for
      // each.
      if (style == CCurveGraphics::kBarGraph)
        graph->GetViewer().GetXConfig().SetPositionsCount(40);
      if (style == CCurveGraphics::kFilled)
        g.SetOpacity(0.6);
      graph->SetSize(C2DSize(200, 80));
      // The conditional picks between string literals, so the stored name stays valid after the
      // loop.
      samples.push_back({style == CCurveGraphics::kLine     ? "curve graph, line"
                         : style == CCurveGraphics::kFilled ? "curve graph, filled"
                                                            : "curve graph, bars",
                         std::unique_ptr<GUI::CLightWidget>(graph), nullptr});
    }
    {
      auto* dense = new CGUICurveViewer(&noise.curve);
      CCurveGraphics& g = dense->GetCurveGraphics();
      g.SetColor(CColor(200, 60, 40));
      g.SetSampleRate(4);
      g.SetHighDensityMode(true);
      dense->SetSize(C2DSize(200, 80));
      samples.push_back({"curve graph, high density", std::unique_ptr<GUI::CLightWidget>(dense), nullptr});
    }
    {
      auto* xy = new CXYCurvesViewer(nullptr);
      // Both coordinates come from curves over a common parameter, one for each axis, so both have
      // to be connected.
      xy->GetXViewer().ConnectCurve(&lissajousX.curve);
      xy->GetYViewer().ConnectCurve(&lissajousY.curve);
      CXYCurvesGraphics& g = xy->GetCurvesGraphics();
      g.SetColor(CColor(120, 40, 160));
      g.SetGraphStyle(CXYCurvesGraphics::kCurve);
      g.SetPositionsCount(400);
      g.SetAntiAlias(true);
      xy->SetSize(C2DSize(80, 80));
      samples.push_back({"XY curves", std::unique_ptr<GUI::CLightWidget>(xy), nullptr});
    }
    {
      // Uses the same value range as the colour scale below, so the two cells can be read against
      // each other.
      auto* ruler = new CGUIRuler(&rulerInfo);
      // Three labels centred on their ticks, with room for the last one.
      ruler->GetConfig().SetPositionsCount(3);
      CGUIRulerGraphics& g = ruler->GetRulerGraphics();
      g.SetColor(CColor(40, 40, 60));
      g.SetMargin(24);
      g.SetCenterLabels(true);
      ruler->SetSize(C2DSize(200, 16));
      samples.push_back({"ruler", std::unique_ptr<GUI::CLightWidget>(ruler), nullptr});
    }
    {
      auto* scale = new CGUIColorScaleViewer(&rulerInfo);
      scale->GetScaleGraphics().SetLowColor(CColor(255, 0, 0));
      scale->GetScaleGraphics().SetHighColor(CColor(0, 0, 255));
      scale->SetSize(C2DSize(200, 20));
      samples.push_back({"colour scale", std::unique_ptr<GUI::CLightWidget>(scale), nullptr});
    }
    {
      auto* map = new CGUISurfaceColorMap(&ripples.surface);
      map->GetDrawer().SetLowColor(CColor(0, 0, 120));
      map->GetDrawer().SetHighColor(CColor(255, 255, 0));
      map->GetDrawer().SetSampleRate(0.25f);
      map->SetSize(C2DSize(200, 80));
      samples.push_back({"surface colour map", std::unique_ptr<GUI::CLightWidget>(map), nullptr});
    }
    {
      auto* history = new CGUICurveOverTimeColorMap(&moving.curve, nullptr, &clock);
      CGUICurveOverTimeColorMapDrawer& d = history->GetDrawer();
      d.SetLowColor(CColor(0, 0, 0));
      d.SetHighColor(CColor(255, 120, 0));
      d.SetDuration(2000);
      history->SetSize(C2DSize(200, 60));
      // Plays 41 steps of 0.05, from 0 to 2.0 on the clock, to fill the history before it is
      // drawn. The clock and the phase are moved before each Tick, since the drawer reads the time
      // and the curve in it; the phase makes each recorded curve differ from the last.
      for (int tick = 0; tick <= 40; ++tick)
      {
        clock.now = tick * 0.05;
        phase = tick * 0.05;
        d.Tick();
      }
      samples.push_back({"curve over time", std::unique_ptr<GUI::CLightWidget>(history), nullptr});
    }
    {
      auto* zoom = new CGUIXYZoomSelector();
      zoom->SetSize(C2DSize(200, 80));
      zoom->GetSelectorGraphics().GetOutline().SetColor(CColor(30, 30, 30));
      // The selection is set directly, with no drag, so that there is an outline to show.
      zoom->GetSelectorGraphics().SetSelection(Core::C2DRectangle(50, 20, 80, 40));
      samples.push_back({"zoom selection", std::unique_ptr<GUI::CLightWidget>(zoom), nullptr});
    }
  }

  // A clock that moves only when now is assigned, which makes the recorded history the same on
  // every run.
  class CSheetClock : public System::ITimeProvider
  {
  public:
    double GetTime() const override { return now; }
    double now = 0;
  };

  GUI::Testing::CImmediateInvoker invoker;
  CRecordedParam knobParam, sliderParam, meterParam, levelParam, xParam, yParam, buttonParam;
  // Sets up its texts and value in its own constructor, so it is complete before the body of
  // CSheet's constructor makes widgets on it.
  struct CListParam : CRecordedParam
  {
    CListParam() : CRecordedParam(Objects::kInteger, 0, 2, 0)
    {
      param.GetWritableInfo().SetValueToText(new Objects::CEnumToText("Low;Mid;High", 0, false), true);
      param.SetValue(1);
    }
  } listParam;
  struct CTitle
  {
    CTitle()
    {
      string.GetWritableInfo().SetName("Title");
      string.SetValue("Warm pad, layer 2");
    }
    Objects::CCaptureString string;
  } titleHolder;
  // Must come after titleHolder, whose string it refers to.
  Objects::CCaptureString& title = titleHolder.string;
  // Read by the moving curve through the captured this at each evaluation, so a new value takes
  // effect without touching the curve.
  double phase = 0;
  CSheetClock clock;
  // A decaying wave that stays between 0.05 and 0.85: it starts at 0.45 and is near 0.76 at x =
  // 0.17, its first crest.
  CTestCurve response{[](double x) { return 0.45 + 0.4 * std::sin(x * 9) * std::exp(-x * 1.5); }};
  // Over x from 0 to 1 the fast sine makes about 700 / 2π = 111 cycles, less than two pixels each
  // on a 200 pixel graph. The slow one varies its height, so the result stays within 0.2 and 0.8.
  CTestCurve noise{[](double x) { return 0.5 + 0.3 * std::sin(x * 700) * std::sin(x * 7); }};
  CTestCurve lissajousX{[](double t) { return 0.5 + 0.45 * std::sin(t * 2 * M_PI * 3); }};
  // Against the 3 cycles of the X curve this makes 4, so both return to their start as t goes from
  // 0 to 1 and the figure closes. The offset of 0.5 keeps the two out of step.
  CTestCurve lissajousY{[](double t) { return 0.5 + 0.45 * std::sin(t * 2 * M_PI * 4 + 0.5); }};
  CTestCurve moving{[this](double x) { return 0.5 + 0.5 * std::sin(x * 12 + phase * 6); }};
  Objects::CParamInfo rulerInfo{Objects::kReal, "level", nullptr, nullptr, nullptr, 0, 10, 0};
  struct CRipples
  {
    CRipples() : surface(new CLambdaSurfaceFunction([](double x, double y) {
                           // Rings around the centre, where the value is 1. They repeat every 2π /
                           // 30, about 0.21, which gives some three rings out to a corner at
                           // distance 0.71.
                           return 0.5 + 0.5 * std::cos(std::hypot(x - 0.5, y - 0.5) * 30);
                         }),
                         1)
    {
      const Objects::CParamInfo unit(Objects::kReal, "u", nullptr, nullptr, nullptr, 0, 1, 0);
      surface.GetWritableInfo().SetXInfo(unit);
      surface.GetWritableInfo().SetYInfo(unit);
      surface.GetWritableInfo().SetZInfo(unit);
    }
    Objects::CCaptureSurface surface;
  } ripples;
  // Declared last so that it is destroyed first: the widgets go while the parameters, curves and
  // clock they point to still exist.
  std::vector<CSample> samples;
};

// Lets a painter give its numbers in widget units for any scale; save and restore keep the scaling
// from adding up.
void Paint(cairo_t* cr, const CPainter& painter, double scale)
{
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  painter(cr);
  cairo_restore(cr);
}

TEST(WidgetDrawing, EachWidgetAtScalesOneAndTwoLooksAsExpected)
{
  CSheet sheet;
  // Each expected picture is checked against the widget's graphics drawn directly, without a
  // window or a view.
  for (const CSample& sample : sheet.samples)
  {
    if (!sample.expected)
      continue;
    const C2DSize size = sample.widget->GetSize();
    for (const double scale : {1.0, 2.0})
    {
      CRendering ours(size, scale);
      ours.Draw(*sample.widget->GetGraphics());
      // Sized in pixels: the 50 by 30 group box needs 100 by 60 at scale 2. A new image surface
      // starts out transparent, so whatever the painter leaves alone must be left alone by the
      // widget too.
      cairo_surface_t* expected =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width * scale), int(size.height * scale));
      cairo_t* cr = cairo_create(expected);
      Paint(cr, sample.expected, scale);
      // Finishes with the context before the pixels are read; the surface itself lives on through
      // the reference held here.
      cairo_destroy(cr);
      EXPECT_TRUE(GT::ImagesMatch(GT::ImageOf(ours.Surface()), GT::ImageOf(expected), GT::CImageTolerance::AtMost(1),
                                  std::string(sample.name) + (scale == 1 ? ".x1" : ".x2")))
          << sample.name << " at " << scale;
      // Always reached after a mismatch, because the check above is an expectation and does not
      // leave the loop.
      cairo_surface_destroy(expected);
    }
  }
}

// The system widgets made in a host view of the off-screen back end, each
// pictured as its own view draws it at scale 2.
struct CSystemWidgets
{
  CSystemWidgets()
  {
    // Without a host no picture is made, and the contact sheet test notices the missing ones by
    // their count.
    if (!host.Create(nullptr))
      return;
    // Texts and values are set before the calls to Place, since Place takes the picture at once
    // and later changes would not show.
    check.SetText("Bypass");
    checkParam.param.SetValue(1);
    button.SetText("Save preset");
    editParam.param.SetValue(0.25);
    editString.SetValue("My preset");
    listParam.param.GetWritableInfo().SetValueToText(new Objects::CEnumToText("Sine;Square;Saw", 0, false), true);
    listParam.param.SetValue(2);
    Place(check, "check box", C2DSize(100, 20));
    Place(list, "drop-down list", C2DSize(110, 24));
    Place(edit, "parameter edit box", C2DSize(90, 22));
    Place(stringEdit, "string edit box", C2DSize(120, 22));
    Place(button, "action button (system), no action", C2DSize(100, 25));
  }
  ~CSystemWidgets()
  {
    for (CSystemPicture& each : pictures)
      cairo_surface_destroy(each.picture);
  }
  // A copy would hold the same surfaces, and both destructors would destroy them.
  CSystemWidgets(const CSystemWidgets&) = delete;
  CSystemWidgets& operator=(const CSystemWidgets&) = delete;

  // Sizes the widget, creates its view in the host and keeps a picture of it. A widget that cannot
  // be created is left out, so pictures may be shorter than the list of calls.
  void Place(GUI::CWidget& widget, const char* name, C2DSize size)
  {
    widget.SetSize(size);
    if (!widget.CreateIn(host))
      return;
    auto* view = static_cast<Platform::NativeGUI::COffscreenView*>(widget.GetNativeView());
    // The rendered surface now belongs to pictures and is released in the destructor.
    pictures.push_back({name, view->Render(2.0)});
  }

  GUI::Testing::CImmediateInvoker invoker;
  CRecordedParam checkParam, editParam;
  CRecordedParam listParam{Objects::kInteger, 0, 2, 0};
  Objects::CCaptureString editString;
  // Declared after the parameters and before the widgets, so the widgets are destroyed first, then
  // the host they were created in, then the parameters they point to.
  GUI::Testing::CTestWidget host;
  CGUISysParamCheckBox check{&checkParam.param, false};
  CGUISysParamDropDownList list{&listParam.param, true};
  CGUISysParamTextEditBox edit{&editParam.param, &invoker};
  CGUISysStringEditBox stringEdit{&editString};
  CGUISysActionButton button{nullptr};
  std::vector<CSystemPicture> pictures;
};

TEST(WidgetDrawing, SavesAContactSheetOfAllWidgets)
{
  CSheet sheet;
  CSystemWidgets system;
  // An expectation, so the sheet is still saved when a system widget is missing.
  EXPECT_EQ(system.pictures.size(), 5u) << "every system widget made its view";
  constexpr int kCell = 230, kRow = 110, kScale = 2;
  const size_t cells = sheet.samples.size() + system.pictures.size();
  // Two cells to a row, rounded up, so an odd last cell gets a row of its own: 31 or 32 cells both
  // need 16 rows.
  const int rows = static_cast<int>((cells + 1) / 2);
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * kCell * kScale, rows * kRow * kScale);
  cairo_t* cr = cairo_create(page);
  cairo_set_source_rgb(cr, 0.93, 0.93, 0.95);
  cairo_paint(cr);
  // From here on positions are in widget units; only the page itself was sized in pixels.
  cairo_scale(cr, kScale, kScale);
  for (size_t i = 0; i < sheet.samples.size(); ++i)
  {
    // Even indices go left and odd ones right: cell 3 starts at x 240, y 120. The caption takes
    // the first 18 units, so an 80 high widget ends at 98, within the row's 110.
    const double x = 10 + (i % 2) * kCell, y = 10 + (i / 2) * kRow;
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_move_to(cr, x, y + 10);
    cairo_show_text(cr, sheet.samples[i].name);
    // As a widget tree draws: clipped to the widget's rectangle, which a
    // faint outline shows.
    const C2DSize size = sheet.samples[i].widget->GetSize();
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.85);
    cairo_set_line_width(cr, 0.5);
    cairo_rectangle(cr, x - 0.25, y + 17.75, size.width + 0.5, size.height + 0.5);
    cairo_stroke(cr);
    cairo_save(cr);
    // Moves the origin to the widget's top left corner, since its graphics draw from 0, 0. The
    // clip would otherwise stay in force for the following cells, hence the save and restore
    // around both.
    cairo_translate(cr, x, y + 18);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_clip(cr);
    {
      // The inner block ends the draw surface's life before the context is restored.
      Graphics::CairoDrawSurface surface(cr);
      sheet.samples[i].widget->GetGraphics()->Draw(surface);
    }
    cairo_restore(cr);
  }
  for (size_t k = 0; k < system.pictures.size(); ++k)
  {
    // Carries on the numbering after the light widgets: with 27 of them the first picture is cell
    // 27, in the right column of row 13.
    const size_t i = sheet.samples.size() + k;
    const double x = 10 + (i % 2) * kCell, y = 10 + (i / 2) * kRow;
    // The colour is set again because the cells above end with the outline's; the font is still
    // the one chosen there, before their save, so it survives the restore.
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.25);
    cairo_move_to(cr, x, y + 10);
    cairo_show_text(cr, system.pictures[k].name.c_str());
    cairo_save(cr);
    cairo_translate(cr, x, y + 18);
    // The picture's device scale is the sheet's: it paints pixel for pixel.
    cairo_set_source_surface(cr, system.pictures[k].picture, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  const std::string path = BuildPath("GUIWidgets-contact-sheet.png");
  // Written after the drawing context is gone and before the page is released.
  EXPECT_EQ(cairo_surface_write_to_png(page, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(page);
}
} // namespace
} // namespace Korva::DataModel::GUIWidgets
