// The GTK theme style: each theme part is a chain of CSS nodes (a scrollbar's thumb is
// "scrollbar.vertical contents trough slider") whose style context the desktop's GTK theme
// fills; parts are drawn with gtk_render_* and sized from the nodes' minimum sizes, borders
// and padding, and the desktop colours and fonts come from the same contexts.
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/linux-ui/theme_part_render.h"
#include "platform/linux-ui/theme_style.h"

namespace {

// What a part shows inside its box.
enum class Mark { kNone, kCheck, kOption, kArrow };

// An empty chain draws and sizes nothing (gutters, grippers, check backgrounds).
struct Node {
  // Selectors from the outermost node to the part's own. Only pointers are kept, so they must be
  // string literals or otherwise outlive the node.
  std::vector<const char *> chain;
  GtkStateFlags flags = GTK_STATE_FLAG_NORMAL;
  Mark mark = Mark::kNone;
  double arrow_angle = 0;
  // Which of the box's two layers paint() draws; the mark is drawn regardless of them.
  bool background = true, frame = true;
};

// Radians as gtk_render_arrow counts them, clockwise from an arrow pointing up.
constexpr double kUp = 0, kRight = G_PI / 2, kDown = G_PI, kLeft = 3 * G_PI / 2;

// The usual state numbers: 1 normal, 2 under the mouse, 3 pressed, 4 disabled, 5 focused.
GtkStateFlags CommonFlags(uint32_t state) {
  // State 0 and states above 5 fall to normal. Pressed also carries the hover flag, so theme rules
  // for either one apply.
  switch (state) {
    case 2:
      return GTK_STATE_FLAG_PRELIGHT;
    case 3:
      return GtkStateFlags(GTK_STATE_FLAG_ACTIVE | GTK_STATE_FLAG_PRELIGHT);
    case 4:
      return GTK_STATE_FLAG_INSENSITIVE;
    case 5:
      return GTK_STATE_FLAG_FOCUSED;
    default:
      return GTK_STATE_FLAG_NORMAL;
  }
}

Node ButtonNode(const QdThemePart &part) {
  Node node;
  switch (part.part) {
    case 1:
      node.chain = {"button"};
      node.flags = CommonFlags(part.state);
      break;
    case 2:
    case 3: {
      // States from 5 up repeat the first four with the mark set: state 6 becomes 6 - 4 = 2,
      // hover, with the checked flag added.
      const bool checked = part.state > 4;
      node.chain = part.part == 2 ? std::vector<const char *>{"radiobutton", "radio"}
                                  : std::vector<const char *>{"checkbutton", "check"};
      node.flags = CommonFlags(checked ? part.state - 4 : part.state);
      if (checked) node.flags = GtkStateFlags(node.flags | GTK_STATE_FLAG_CHECKED);
      node.mark = part.part == 2 ? Mark::kOption : Mark::kCheck;
      break;
    }
    // Every other button part is treated as a group frame: only the border is drawn, so what lies
    // inside it is left alone.
    default:
      node.chain = {"frame", "border"};
      node.flags = CommonFlags(part.state);
      node.background = false;
      break;
  }
  return node;
}

// Spin arrows 1 up, 2 down, 3 right, 4 left.
Node SpinNode(const QdThemePart &part) {
  Node node;
  const bool vertical = part.part <= 2;
  // The theme knows only up and down buttons, so right counts as up and left as down. Part 3 gives
  // "spinbutton.horizontal button.up" with an arrow pointing right.
  const bool up = part.part == 1 || part.part == 3;
  node.chain = {vertical ? "spinbutton.vertical" : "spinbutton.horizontal",
                up ? "button.up" : "button.down"};
  // State 5 is taken as normal here, since CommonFlags would make it focused.
  node.flags = CommonFlags(part.state == 5 ? 1 : part.state);
  node.mark = Mark::kArrow;
  static constexpr double kAngles[] = {kUp, kDown, kRight, kLeft};
  // The clamp keeps the index within the four angles: part 0 reads the first and part 9 the last.
  node.arrow_angle = kAngles[std::clamp<uint32_t>(part.part, 1, 4) - 1];
  return node;
}

Node ScrollbarNode(const QdThemePart &part) {
  Node node;
  const bool vertical = part.part == 7 || part.part == 3 || part.part == 9;
  const char *bar = vertical ? "scrollbar.vertical" : "scrollbar.horizontal";
  switch (part.part) {
    case 1: {
      // The arrow's direction is in its state: four per arrow, then one each from 17.
      const uint32_t arrow = part.state >= 17 ? part.state - 17 : (part.state - 1) / 4;
      // State 7 gives arrow (7 - 1) / 4 = 1 and state 6 % 4 + 1 = 3, the down arrow pressed. State
      // 18 gives arrow 18 - 17 = 1, the down arrow again, in its normal look.
      const uint32_t within = part.state >= 17 ? 1 : (part.state - 1) % 4 + 1;
      static constexpr double kAngles[] = {kUp, kDown, kLeft, kRight};
      // Arrows 0 and 1 are up and down and belong to a vertical bar, 2 and 3 to a horizontal one.
      // This comes from the state alone, so the orientation worked out above is not used for
      // arrows.
      node.chain = {arrow < 2 ? "scrollbar.vertical" : "scrollbar.horizontal", "contents",
                    "button"};
      node.flags = CommonFlags(within);
      node.mark = Mark::kArrow;
      // A state above 20 would run past the table, so it is held to the last angle.
      node.arrow_angle = kAngles[std::min<uint32_t>(arrow, 3)];
      break;
    }
    case 4:
    case 7:
      node.chain = {bar, "contents", "trough"};
      node.flags = CommonFlags(part.state);
      break;
    case 2:
    case 3:
      node.chain = {bar, "contents", "trough", "slider"};
      // As with the spin buttons, state 5 is drawn as normal and not as focused.
      node.flags = CommonFlags(part.state == 5 ? 1 : part.state);
      break;
    // The chain stays empty, so the part has no size or content box, and renderPart succeeds
    // without drawing.
    default:
      break;
  }
  return node;
}

Node TrackbarNode(const QdThemePart &part) {
  Node node;
  const bool vertical = part.part == 2 || part.part == 8;
  const char *scale = vertical ? "scale.vertical" : "scale.horizontal";
  if (part.part == 1 || part.part == 2) {
    node.chain = {scale, "contents", "trough"};
    node.flags = CommonFlags(part.state);
  } else {
    node.chain = {scale, "contents", "trough", "slider"};
    // For a thumb, state 5 means disabled, where CommonFlags would read it as focused.
    node.flags = part.state == 5 ? GTK_STATE_FLAG_INSENSITIVE : CommonFlags(part.state);
  }
  return node;
}

Node MenuNode(const QdThemePart &part) {
  Node node;
  switch (part.part) {
    case 7:
      node.chain = {"menubar"};
      // State 2 is the bar of an inactive window, which GTK themes style through the backdrop
      // flag.
      node.flags = part.state == 2 ? GTK_STATE_FLAG_BACKDROP : GTK_STATE_FLAG_NORMAL;
      break;
    case 8:
      node.chain = {"menubar", "menuitem"};
      // States 2 and 3, hover and pressed, look the same; everything from 4 up is disabled.
      node.flags = part.state == 2 || part.state == 3 ? GTK_STATE_FLAG_PRELIGHT
                   : part.state > 3                   ? GTK_STATE_FLAG_INSENSITIVE
                                                      : GTK_STATE_FLAG_NORMAL;
      break;
    // Parts 9 and 10 split the popup menu into its background and its border, so that drawing the
    // border does not paint over the items.
    case 9:
      node.chain = {"menu"};
      node.frame = false;
      break;
    case 10:
      node.chain = {"menu"};
      node.background = false;
      break;
    case 11: {
      // States 1 and 2 are a check mark, 3 and 4 a radio mark, and the even one of each pair is
      // disabled. State 4 is thus a disabled radio mark. The checked flag is set in all of them.
      const bool radio = part.state >= 3;
      node.chain = {"menu", "menuitem", radio ? "radio" : "check"};
      node.flags =
          GtkStateFlags(GTK_STATE_FLAG_CHECKED | ((part.state % 2) == 0 ? GTK_STATE_FLAG_INSENSITIVE
                                                                        : GTK_STATE_FLAG_NORMAL));
      node.mark = radio ? Mark::kOption : Mark::kCheck;
      break;
    }
    case 14:
      node.chain = {"menu", "menuitem"};
      // Hover and disabled are separate bits here: state 3 is disabled only, while state 4 is
      // disabled with the pointer over it and carries both flags.
      node.flags = GtkStateFlags(
          (part.state == 2 || part.state == 4 ? GTK_STATE_FLAG_PRELIGHT : GTK_STATE_FLAG_NORMAL) |
          (part.state >= 3 ? GTK_STATE_FLAG_INSENSITIVE : GTK_STATE_FLAG_NORMAL));
      break;
    case 15:
      node.chain = {"menu", "separator"};
      break;
    case 16:
      node.chain = {"menu", "menuitem", "arrow"};
      node.flags = part.state == 2 ? GTK_STATE_FLAG_INSENSITIVE : GTK_STATE_FLAG_NORMAL;
      node.mark = Mark::kArrow;
      node.arrow_angle = kRight;
      // Only the arrow is drawn, so the item's own background shows around it.
      node.background = node.frame = false;
      break;
    default:
      break;
  }
  return node;
}

// Measuring, content boxes and drawing all choose their node here, so a change to a part's chain
// or flags reaches the three together. An unknown class gives an empty chain.
Node NodeOf(const QdThemePart &part) {
  Node node;
  switch (part.theme_class) {
    case kQdThemeClassButton:
      return ButtonNode(part);
    case kQdThemeClassEdit:
      node.chain = {"entry"};
      node.flags = part.state == 6 ? GTK_STATE_FLAG_NORMAL : CommonFlags(part.state);
      return node;
    case kQdThemeClassTab:
      if (part.part == 9) {
        node.chain = {"notebook"};
        return node;
      }
      node.chain = {"notebook", "header.top", "tabs", "tab"};
      // Part 5 is drawn as the selected tab whatever its state says; other tabs follow their
      // state.
      node.flags = part.part == 5 ? GTK_STATE_FLAG_CHECKED : CommonFlags(part.state);
      return node;
    case kQdThemeClassSpin:
    case kQdThemeClassSpinPart:
      return SpinNode(part);
    case kQdThemeClassScrollbar:
      return ScrollbarNode(part);
    case kQdThemeClassHeader:
      node.chain = {"treeview.view", "header", "button"};
      return node;
    case kQdThemeClassListview:
      node.chain = {"treeview.view"};
      return node;
    case kQdThemeClassProgress: {
      // Even parts are vertical. Parts 1 and 2 are the trough and the rest the filled bar inside
      // it, so part 4 is "progressbar.vertical trough progress".
      const bool vertical = part.part == 2 || part.part == 4;
      const char *bar = vertical ? "progressbar.vertical" : "progressbar.horizontal";
      node.chain = part.part <= 2 ? std::vector<const char *>{bar, "trough"}
                                  : std::vector<const char *>{bar, "trough", "progress"};
      node.flags = CommonFlags(part.state);
      return node;
    }
    case kQdThemeClassTrackbar:
      return TrackbarNode(part);
    case kQdThemeClassTooltip:
      node.chain = {"tooltip.background"};
      return node;
    case kQdThemeClassMenu:
      return MenuNode(part);
    case kQdThemeClassCombobox:
      node.chain = {"combobox", "box.linked", "button.combo"};
      node.flags = CommonFlags(part.state);
      // Part 5 is the one combobox part drawn as a plain button without the arrow.
      if (part.part != 5) {
        node.mark = Mark::kArrow;
        node.arrow_angle = kDown;
      }
      return node;
    default:
      return node;
  }
}

// "name.class.class" appended to the path as one node.
void AppendNode(GtkWidgetPath *path, const char *selector) {
  // "scrollbar.vertical" becomes a node named scrollbar with the class vertical. No widget type is
  // given, so theme rules match by the name and classes; index -1 means the node just appended.
  const std::string text = selector;
  const size_t dot = text.find('.');
  gtk_widget_path_append_type(path, G_TYPE_NONE);
  gtk_widget_path_iter_set_object_name(path, -1, text.substr(0, dot).c_str());
  // Without a dot the loop does not run. For the last class next is npos, which makes the length
  // very large, and substr cuts it at the end of the text.
  for (size_t at = dot; at != std::string::npos;) {
    const size_t next = text.find('.', at + 1);
    gtk_widget_path_iter_add_class(path, -1, text.substr(at + 1, next - at - 1).c_str());
    at = next;
  }
}

QdColor ColorOf(const GdkRGBA &rgba) {
  // Scales 0 to 1 onto 16 bits, rounded to nearest: 0.5 gives 32767.5 + 0.5 = 32768. The clamp
  // keeps values outside that range from wrapping. Alpha is dropped.
  auto channel = [](double v) { return uint16_t(std::clamp(v, 0.0, 1.0) * 65535 + 0.5); };
  return {channel(rgba.red), channel(rgba.green), channel(rgba.blue)};
}

// Style contexts are made when a part first needs them and kept until close(), as are the system
// colours. The map owns one reference to each context, and the pointers handed around inside the
// class are borrowed from it.
class GtkThemeStyle : public QdThemeStyle {
 public:
  ~GtkThemeStyle() override { close(); }
  // Nothing is loaded here. Style contexts belong to a screen, so it is enough that GDK has a
  // default one.
  bool open() override { return gdk_screen_get_default() != nullptr; }
  void close() override {
    for (auto &entry : contexts_) g_object_unref(entry.second);
    contexts_.clear();
    // Clearing the flag makes the next request read the colour from the theme again.
    for (Known &known : colors_) known.asked = false;
  }

  bool getPartSize(const QdThemePart &part, uint32_t, QdThemeSize *r_size) override {
    const Node node = NodeOf(part);
    GtkStyleContext *context = contextOf(node);
    if (context == nullptr) return false;
    gint width = 0, height = 0;
    // CSS minimum sizes leave out border and padding, so both are added below: a minimum of 16
    // with borders of 1 and padding of 2 on each side comes to 22.
    gtk_style_context_get(context, node.flags, "min-width", &width, "min-height", &height, nullptr);
    GtkBorder border, padding;
    gtk_style_context_get_border(context, node.flags, &border);
    gtk_style_context_get_padding(context, node.flags, &padding);
    width += border.left + border.right + padding.left + padding.right;
    height += border.top + border.bottom + padding.top + padding.bottom;
    // A thumb stays long enough to be grasped under themes that give it no least length.
    if (part.theme_class == kQdThemeClassScrollbar && (part.part == 2 || part.part == 3))
      width = std::max(width, 8), height = std::max(height, 8);
    // One zero side is accepted, since a separator may have a height and no width of its own.
    if (width <= 0 && height <= 0) return false;
    *r_size = {width, height};
    return true;
  }

  bool getContentRect(const QdThemePart &part, QdRectangle *r_rect) override {
    const Node node = NodeOf(part);
    GtkStyleContext *context = contextOf(node);
    if (context == nullptr) return false;
    GtkBorder margin, border, padding;
    gtk_style_context_get_margin(context, node.flags, &margin);
    gtk_style_context_get_border(context, node.flags, &border);
    gtk_style_context_get_padding(context, node.flags, &padding);
    // The margin counts too, because paint() draws the box inside it. Insets larger than the part
    // give an empty box: width 10 with 6 on both sides would be -2, which is held at 0 and does
    // not wrap to 65534.
    const int32_t left = margin.left + border.left + padding.left;
    const int32_t top = margin.top + border.top + padding.top;
    const int32_t right = margin.right + border.right + padding.right;
    const int32_t bottom = margin.bottom + border.bottom + padding.bottom;
    const QdRectangle &r = part.rect;
    *r_rect = {int16_t(r.x + left), int16_t(r.y + top),
               uint16_t(std::max<int32_t>(int32_t(r.width) - left - right, 0)),
               uint16_t(std::max<int32_t>(int32_t(r.height) - top - bottom, 0))};
    return true;
  }

  bool renderPart(QdGContextRef ctx, const QdThemePart &part) override {
    const Node node = NodeOf(part);
    GtkStyleContext *context = contextOf(node);
    // The context is null only for an empty chain, and such a part counts as drawn.
    if (context == nullptr) return node.chain.empty();
    // The drawing uses the rectangle of the part passed to the callback, not that of the captured
    // one.
    return QdThemeRenderPart(ctx, part, [&](cairo_t *cairo, const QdThemePart &p) {
      paint(cairo, context, node, p.rect);
    });
  }

  // Objects ask for the desktop's colours at every drawing, so each is read once.
  bool getSystemColor(QdSystemColor which, QdColor *r_color) override {
    // The clamp keeps the index inside colors_, so tooltip text has to stay the last colour of the
    // enumeration.
    Known &known = colors_[std::min<uint32_t>(which, kQdSystemColorTooltipText)];
    if (!known.asked) {
      // A failed reading is remembered as well and is not tried again until close().
      known.found = readSystemColor(which, &known.color);
      known.asked = true;
    }
    if (known.found) *r_color = known.color;
    return known.found;
  }

 private:
  bool readSystemColor(QdSystemColor which, QdColor *r_color) {
    GdkRGBA rgba = {};
    switch (which) {
      case kQdSystemColorGrayText:
        return textColor({"label"}, GTK_STATE_FLAG_INSENSITIVE, r_color);
      case kQdSystemColorHighlightText:
        return textColor({"entry", "selection"}, GTK_STATE_FLAG_SELECTED, r_color);
      case kQdSystemColorButtonText:
        return textColor({"button", "label"}, GTK_STATE_FLAG_NORMAL, r_color);
      case kQdSystemColorMenuText:
        // A menu takes its text colour from the window it pops up in: themes colour the
        // window's background node and leave the menu's items to inherit it.
        return textColor({"window.background", "menu", "menuitem"}, GTK_STATE_FLAG_NORMAL, r_color);
      case kQdSystemColorWindowText:
        return textColor({"window.background", "label"}, GTK_STATE_FLAG_NORMAL, r_color);
      case kQdSystemColorTooltipText:
        return textColor({"tooltip.background", "label"}, GTK_STATE_FLAG_NORMAL, r_color);
      case kQdSystemColorMenuHilight:
        return backColor({"menu", "menuitem"}, GTK_STATE_FLAG_PRELIGHT, r_color);
      case kQdSystemColorHighlight:
        return backColor({"entry", "selection"}, GTK_STATE_FLAG_SELECTED, r_color);
      case kQdSystemColorMenu:
        return backColor({"menu"}, GTK_STATE_FLAG_NORMAL, r_color);
      case kQdSystemColorButtonFace:
        // The face is the window's background and not the button node's own, which themes often
        // paint as a gradient.
        return backColor({"window.background"}, GTK_STATE_FLAG_NORMAL, r_color);
      case kQdSystemColorButtonHighlight: {
        // Half way from the face to white, as a light bevel.
        QdColor face;
        // A face channel of 32768 becomes (32768 + 65535) / 2 = 49151. The sum is formed in 32
        // bits, so it cannot overflow the 16-bit channel.
        if (!backColor({"window.background"}, GTK_STATE_FLAG_NORMAL, &face)) return false;
        *r_color = {uint16_t((face.red + 65535u) / 2), uint16_t((face.green + 65535u) / 2),
                    uint16_t((face.blue + 65535u) / 2)};
        return true;
      }
      case kQdSystemColorButtonShadow: {
        GtkStyleContext *context = contextOf(Node{{"button"}});
        if (context == nullptr) return false;
        GdkRGBA *border = nullptr;
        // GTK hands out an allocated copy of the colour, so it is copied to rgba and freed before
        // use.
        gtk_style_context_get(context, GTK_STATE_FLAG_NORMAL, "border-bottom-color", &border,
                              nullptr);
        if (border == nullptr) return false;
        rgba = *border;
        gdk_rgba_free(border);
        *r_color = ColorOf(rgba);
        return true;
      }
    }
    return false;
  }

 public:
  bool getSystemFont(QdSystemFont which, std::string *r_face, int32_t *r_size) override {
    const Node node{which == kQdSystemFontMenu     ? std::vector<const char *>{"menu", "menuitem"}
                    : which == kQdSystemFontStatus ? std::vector<const char *>{"tooltip"}
                                                   : std::vector<const char *>{"label"}};
    GtkStyleContext *context = contextOf(node);
    if (context == nullptr) return false;
    PangoFontDescription *font = nullptr;
    gtk_style_context_get(context, GTK_STATE_FLAG_NORMAL, "font", &font, nullptr);
    if (font == nullptr) return false;
    const char *family = pango_font_description_get_family(font);
    // Pango counts sizes in units of 1 / PANGO_SCALE. A font of 10 points is stored as 10240,
    // comes back as 10.0 here, and ends as 10 * 96 / 72 = 13 pixels, the fraction cut off. An
    // absolute size is already in pixels.
    const double size = double(pango_font_description_get_size(font)) / PANGO_SCALE;
    const bool pixels = pango_font_description_get_size_is_absolute(font);
    *r_face = family != nullptr ? family : "";
    // Points become pixels at 96 dots per inch.
    *r_size = int32_t(pixels ? size : size * 96 / 72);
    // The family name belongs to the description, so this must come after it has been copied to
    // r_face.
    pango_font_description_free(font);
    return !r_face->empty();
  }

 private:
  // The node's context in the node's state.
  GtkStyleContext *contextOf(const Node &node) {
    // Nodes with the same chain share one context whatever their flags, so the state is set at
    // every use. Otherwise a button would keep the pressed look of the one drawn before it. A
    // returned context is in the right state only until the next call for the same chain.
    GtkStyleContext *context = chainContext(node);
    if (context != nullptr) gtk_style_context_set_state(context, node.flags);
    return context;
  }

  GtkStyleContext *chainContext(const Node &node) {
    if (node.chain.empty()) return nullptr;
    std::string key;
    GtkStyleContext *parent = nullptr;
    // Every prefix of the chain has its own cached context, which serves as parent of the next. A
    // scrollbar's trough and its slider therefore share the contexts of "scrollbar.vertical",
    // "contents" and "trough".
    for (const char *selector : node.chain) {
      key += selector;
      // The space keeps chains apart whose names would otherwise run together, as "menu" and "bar"
      // would with "menubar".
      key += ' ';
      auto found = contexts_.find(key);
      if (found == contexts_.end()) {
        // A context needs the full path from the root for theme rules on ancestors to match, so
        // the parent's path is copied and extended by one node.
        GtkWidgetPath *path = parent != nullptr
                                  ? gtk_widget_path_copy(gtk_style_context_get_path(parent))
                                  : gtk_widget_path_new();
        AppendNode(path, selector);
        GtkStyleContext *context = gtk_style_context_new();
        gtk_style_context_set_path(context, path);
        // The parent link is what lets inherited properties, such as text colour and font, come
        // down from the outer nodes.
        gtk_style_context_set_parent(context, parent);
        gtk_widget_path_unref(path);
        // The reference from gtk_style_context_new passes to the map and is given back in close().
        found = contexts_.emplace(key, context).first;
      }
      parent = found->second;
    }
    return parent;
  }

  bool textColor(std::vector<const char *> chain, GtkStateFlags flags, QdColor *r_color) {
    GtkStyleContext *context = contextOf(Node{std::move(chain), flags});
    if (context == nullptr) return false;
    GdkRGBA rgba;
    gtk_style_context_get_color(context, flags, &rgba);
    *r_color = ColorOf(rgba);
    return true;
  }

  bool backColor(std::vector<const char *> chain, GtkStateFlags flags, QdColor *r_color) {
    GtkStyleContext *context = contextOf(Node{std::move(chain), flags});
    if (context == nullptr) return false;
    GdkRGBA *rgba = nullptr;
    // Only the plain background colour is read; a gradient or image that the theme lays over it
    // does not show in the result.
    gtk_style_context_get(context, flags, "background-color", &rgba, nullptr);
    if (rgba == nullptr) return false;
    *r_color = ColorOf(*rgba);
    gdk_rgba_free(rgba);
    return true;
  }

  // The context is already in the node's state. Saving it around the drawing would make a
  // child node of the same name, which themes style as the inside of the part (a tooltip's
  // children are transparent), so the part is drawn through its own node.
  static void paint(cairo_t *cairo, GtkStyleContext *context, const Node &node,
                    const QdRectangle &rect) {
    GtkBorder margin;
    // GTK's render calls know nothing of margins, so the box is moved in by hand and held at zero
    // size when the margins exceed the part.
    gtk_style_context_get_margin(context, node.flags, &margin);
    const double x = rect.x + margin.left, y = rect.y + margin.top;
    const double width = std::max(0, int(rect.width) - margin.left - margin.right);
    const double height = std::max(0, int(rect.height) - margin.top - margin.bottom);
    // Background, frame and mark are drawn in this order, each over the one before.
    if (node.background) gtk_render_background(context, cairo, x, y, width, height);
    if (node.frame) gtk_render_frame(context, cairo, x, y, width, height);
    const double side = std::min(width, height);
    switch (node.mark) {
      case Mark::kCheck:
        gtk_render_check(context, cairo, x, y, width, height);
        break;
      case Mark::kOption:
        gtk_render_option(context, cairo, x, y, width, height);
        break;
      case Mark::kArrow: {
        // The arrow takes half the shorter side and is centred: a box of 20 by 12 gives size 6,
        // offset 7 across and 3 down. At least 1 is kept for very small boxes.
        const double size = std::max(side / 2, 1.0);
        gtk_render_arrow(context, cairo, node.arrow_angle, x + (width - size) / 2,
                         y + (height - size) / 2, size);
        break;
      }
      case Mark::kNone:
        break;
    }
  }

  // The colour holds a theme value only when found is set; asked alone says that the theme has
  // been consulted.
  struct Known {
    bool asked = false, found = false;
    QdColor color = {};
  };

  // Keyed by the chain's selectors, each followed by a space.
  std::map<std::string, GtkStyleContext *> contexts_;
  Known colors_[kQdSystemColorTooltipText + 1];
};

}  // namespace

// The style comes back unopened; whether there is a screen to read from is checked in open().
std::unique_ptr<QdThemeStyle> QdGtkThemeStyleCreate() {
  return std::make_unique<GtkThemeStyle>();
}
