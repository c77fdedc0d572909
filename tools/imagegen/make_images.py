#!/usr/bin/env python3
"""Writes the program's pictures as SVG files into res/images/, one file per
resource id. Run by hand after changing a picture; the files are committed.

One set of glyphs in one style: light strokes on the dark toolbar, an accent
colour per family, 32-pixel toolbar faces in three states (normal, pressed,
hover), the same glyphs at 24 pixels for the menu icons, the connection lamp,
the caption buttons and the login pictures."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'res', 'images')

INK = '#E6E6E6'
BLUE = '#5AA0F0'
RED = '#F05050'
GREEN = '#50D070'
GOLD = '#F0C040'

# Glyphs on a 32 x 32 grid: SVG elements without the outer element.
def line(d, color=INK, w=2.2):
    return f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"/>'

def fill(d, color=INK):
    return f'<path d="{d}" fill="{color}"/>'

def text(t, size, color=INK, y=21, weight='bold'):
    return (f'<text x="16" y="{y}" font-family="Liberation Sans, Arial, sans-serif" font-size="{size}" '
            f'font-weight="{weight}" text-anchor="middle" fill="{color}">{t}</text>')

G = {
    'back': line('M19 8 L11 16 L19 24') + line('M11 16 H25', BLUE),
    'pageup': line('M9 15 L16 8 L23 15') + line('M9 23 L16 16 L23 23', BLUE),
    'pagedown': line('M9 9 L16 16 L23 9') + line('M9 17 L16 24 L23 17', BLUE),
    'home': line('M6 16 L16 7 L26 16') + line('M9 14 V25 H23 V14') + fill('M14 25 V19 H18 V25 Z', GOLD),
    'star': fill('M16 5 L19.3 12.1 L27 12.9 L21.2 18.1 L22.8 25.7 L16 21.8 L9.2 25.7 L10.8 18.1 L5 12.9 L12.7 12.1 Z', GOLD),
    'connect': line('M6 16 H11') + line('M21 16 H26') + line('M11 10 H16 A6 6 0 0 1 16 22 H11 Z', GREEN)
               + line('M21 12 V20', GREEN),
    'intraday': line('M5 26 H27', '#888888', 1.4) + line('M5 20 L10 14 L14 18 L19 9 L23 15 L27 11', GOLD),
    'kline': line('M9 6 V26', RED, 1.6) + fill('M6.5 10 H11.5 V21 H6.5 Z', RED)
             + line('M16 9 V25', GREEN, 1.6) + fill('M13.5 13 H18.5 V22 H13.5 Z', GREEN)
             + line('M23 5 V22', RED, 1.6) + fill('M20.5 8 H25.5 V17 H20.5 Z', RED),
    'layout': line('M6 6 H26 V26 H6 Z') + line('M6 14 H26', BLUE) + line('M6 20 H26', BLUE),
    'period': line('M16 6 A10 10 0 1 1 15.99 6 Z') + line('M16 10 V16 L21 19', GOLD),
    'news': line('M6 8 H22 V25 H9 A3 3 0 0 1 6 22 Z') + line('M22 12 H26 V22 A3 3 0 0 1 23 25', INK)
            + line('M10 12 H18', BLUE, 1.8) + line('M10 16 H18', BLUE, 1.8) + line('M10 20 H16', BLUE, 1.8),
    'f10': line('M8 5 H20 L25 10 V27 H8 Z') + text('F10', 9, GOLD, 22),
    'exright': text('复', 15, INK, 21) + line('M6 26 H26', RED, 1.6),
    'blank': line('M10 16 H22', '#777777', 1.6),
    'gem': fill('M10 7 H22 L27 13 L16 27 L5 13 Z', BLUE) + line('M5 13 H27', INK, 1.2) + line('M12 13 L16 27 L20 13', INK, 1.2),
    'book': line('M16 9 C12 6 8 6 5 7 V25 C8 24 12 24 16 27 C20 24 24 24 27 25 V7 C24 6 20 6 16 9 Z') + line('M16 9 V27', GOLD),
    'help': line('M16 5 A11 11 0 1 1 15.99 5 Z') + line('M12.5 13 A3.5 3.5 0 1 1 17 16.3 C16 16.8 16 18 16 19', GOLD)
            + fill('M14.8 22 H17.2 V24.4 H14.8 Z', GOLD),
    'exit': line('M11 9 A9 9 0 1 0 21 9', RED) + line('M16 5 V16', RED),
    'dots': fill('M9 15 H11 V17 H9 Z M15 15 H17 V17 H15 Z M21 15 H23 V17 H21 Z', '#888888'),
    'quotes': line('M6 9 H26', INK, 1.6) + line('M6 14 H26', BLUE, 1.6) + line('M6 19 H26', INK, 1.6) + line('M6 24 H26', BLUE, 1.6),
    'training': line('M4 13 L16 7 L28 13 L16 19 Z', INK) + line('M9 16 V22 C12 25 20 25 23 22 V16', BLUE) + line('M28 13 V20', GOLD),
}

# The toolbar block's twenty buttons, in order.
TOOLBAR = ['back', 'pageup', 'pagedown', 'home', 'star', 'connect', 'intraday', 'kline', 'layout', 'period',
           'news', 'f10', 'exright', 'blank', 'gem', 'book', 'help', 'exit', 'dots', 'dots']
# The frame's main toolbar and menu icons (bitmap 558), in their command order.
MENU_ICONS = ['connect', 'back', 'pageup', 'pagedown', 'star', 'quotes', 'intraday', 'kline', 'layout', 'period',
              'news', 'f10', 'exright', 'home', 'gem', 'training', 'exit', 'help']


def svg(w, h, body, view=None):
    vb = view or f'0 0 {w} {h}'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">'
            + body + '</svg>\n')


def write(rid, content):
    with open(os.path.join(OUT, f'{rid}.svg'), 'w', encoding='utf-8') as f:
        f.write(content)


def face(glyph, state):
    if state == 'normal':
        return svg(32, 32, G[glyph])
    if state == 'pressed':
        return svg(32, 32, '<rect x="1.5" y="1.5" width="29" height="29" rx="4" fill="#1E3C64" stroke="#6EA0DC"/>'
                   + f'<g transform="translate(1 1)">{G[glyph]}</g>')
    return svg(32, 32, '<rect x="1.5" y="1.5" width="29" height="29" rx="4" fill="#3C4C5E" stroke="#8FB8E8"/>' + G[glyph])


def main():
    os.makedirs(OUT, exist_ok=True)
    # toolbar strip background and separator
    write(1580, svg(1, 32, '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
                           '<stop offset="0" stop-color="#5A5A5A"/><stop offset="1" stop-color="#3A3A3A"/>'
                           '</linearGradient></defs><rect width="1" height="32" fill="url(#g)"/>'))
    write(1641, svg(2, 32, '<rect x="0" y="3" width="1" height="26" fill="#2A2A2A"/>'
                           '<rect x="1" y="3" width="1" height="26" fill="#7A7A7A"/>'))
    for i, glyph in enumerate(TOOLBAR):
        write(1581 + 3 * i, face(glyph, 'normal'))
        write(1582 + 3 * i, face(glyph, 'pressed'))
        write(1583 + 3 * i, face(glyph, 'hover'))
    # menu icon strip: 18 images of 24 x 24 on the menu's light margin
    body = ''
    for i, glyph in enumerate(MENU_ICONS):
        body += (f'<g transform="translate({24 * i} 0) scale(0.75)">'
                 f'<rect width="32" height="32" rx="5" fill="#46505A"/>{G[glyph]}</g>')
    write(558, svg(24 * len(MENU_ICONS), 24, body))
    # connection lamp: on and off
    write(404, svg(20, 20, '<circle cx="10" cy="10" r="7.5" fill="#1E8C3C" stroke="#A0F0B0" stroke-width="1.5"/>'
                           '<circle cx="7.5" cy="7.5" r="2.5" fill="#E0FFE8"/>'))
    write(405, svg(20, 20, '<circle cx="10" cy="10" r="7.5" fill="#5A2020" stroke="#D05050" stroke-width="1.5"/>'
                           '<path d="M6.5 6.5 L13.5 13.5 M13.5 6.5 L6.5 13.5" stroke="#F0A0A0" stroke-width="1.6"/>'))
    # the server in use in the ticker's server list: a small green arrow
    write(406, svg(15, 15, '<path d="M3 2.5 L12.5 7.5 L3 12.5 Z" fill="#2EB84C" stroke="#B0F0C0" stroke-width="1"/>'))
    # caption strip background and its three buttons (17 x 19)
    write(644, svg(120, 20, '<defs><linearGradient id="c" x1="0" y1="0" x2="0" y2="1">'
                            '<stop offset="0" stop-color="#30405A"/><stop offset="1" stop-color="#1A2230"/>'
                            '</linearGradient></defs><rect width="120" height="20" fill="url(#c)"/>'))
    btn = '<rect x="0.5" y="0.5" width="16" height="18" rx="2" fill="#2A3648" stroke="#7890B0"/>'
    write(656, svg(17, 19, btn + '<path d="M4.5 13.5 H12.5" stroke="#E6E6E6" stroke-width="1.6"/>'))
    write(657, svg(17, 19, btn + '<path d="M4.5 7.5 H10.5 V13.5 H4.5 Z M6.5 5.5 H12.5 V11.5" fill="none" stroke="#E6E6E6" stroke-width="1.2"/>'))
    write(658, svg(17, 19, btn + '<path d="M4.5 5.5 H12.5 V13.5 H4.5 Z M4.5 6.5 H12.5" fill="none" stroke="#E6E6E6" stroke-width="1.4"/>'))
    write(659, svg(17, 19, '<rect x="0.5" y="0.5" width="16" height="18" rx="2" fill="#8C2020" stroke="#E08080"/>'
                           '<path d="M5 6 L12 13 M12 6 L5 13" stroke="#FFFFFF" stroke-width="1.8"/>'))
    # login: close box (PNG 678) and the picture at the bottom left (686)
    write(678, svg(10, 10, '<path d="M1.5 1.5 L8.5 8.5 M8.5 1.5 L1.5 8.5" stroke="#4A5A70" stroke-width="1.8" stroke-linecap="round"/>'))
    write(686, svg(96, 28, '<rect width="96" height="28" fill="none"/>'
                           + line('M4 22 L14 14 L20 18 L30 8 L38 12', GOLD, 2.2)
                           + '<text x="44" y="19" font-family="Liberation Sans, Arial, sans-serif" font-size="12" '
                             'font-weight="bold" fill="#3A5A8C">TVork</text>'))
    # login buttons, named after their captions: the face the caption is drawn on
    for name, top, bottom in (('mylogin', '#4A8FE0', '#2A60B0'), ('myproxy', '#7A8CA8', '#55657E'),
                              ('myoffline', '#7A8CA8', '#55657E')):
        write(name, svg(90, 26, f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
                                f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
                                f'</linearGradient></defs>'
                                f'<rect x="0.5" y="0.5" width="89" height="25" rx="5" fill="url(#g)" stroke="{bottom}"/>'))
    # the quote boards' arrow beside the last price: up (319) and down (392)
    write(319, svg(16, 16, '<path d="M8 2 L14 9 H10 V14 H6 V9 H2 Z" fill="#FF3232"/>'))
    write(392, svg(16, 16, '<path d="M8 14 L14 7 H10 V2 H6 V7 H2 Z" fill="#00E600"/>'))
    # keyboard wizard close image (PNG 576)
    write(576, svg(20, 20, '<path d="M6 6 L14 14 M14 6 L6 14" stroke="#FFFFFF" stroke-width="1.8" stroke-linecap="round"/>'))
    program_icon()
    news_images()
    news_home_images()
    draw_tool_images()
    level2_rank_images()
    button_bar_images()
    formula_icons()
    login_animation()


# The frame's drawing-tool bar (bitmap 140): one 16 x 16 glyph per tool
# command 33951-33969, in command order, drawn on a 32 grid and halved.
DRAW_TOOLS = [
    line('M9 6 L9 24 L13 20 L16 27 L19 26 L16 19 L22 19 Z', INK, 2),            # select
    line('M10 26 V6 M6 10 L10 6 L14 10', RED) + line('M22 6 V26 M18 22 L22 26 L26 22', GREEN),  # up/down arrows
    line('M5 27 L27 5', GOLD) + line('M5 27 L27 16 M5 27 L16 5', BLUE, 1.6),  # Gann fan
    line('M5 25 L27 7', INK),                                                 # line
    line('M5 25 L27 7', GOLD) + line('M22 7 H27 V12', GOLD),                  # trend line
    line('M5 20 L20 5', INK) + line('M12 27 L27 12', BLUE),                   # parallel lines
    line('M4 6 H28 M4 12 H28 M4 17 H28 M4 26 H28', GOLD, 1.6),                # golden section
    line('M5 24 L14 8 L20 18 L27 6', INK) + line('M5 28 H27', BLUE, 1.4),      # band
    line('M4 6 H28 M4 16 H28 M4 26 H28', BLUE, 1.6) + text('%', 12, GOLD, 21),  # percent lines
    line('M5 24 L27 8', GOLD) + fill('M8 18 h3 v3 h-3 Z M15 17 h3 v3 h-3 Z M20 10 h3 v3 h-3 Z', INK),  # regression
    line('M5 20 L27 4 M5 28 L27 12', BLUE, 1.6) + line('M5 24 L27 8', GOLD),  # regression band
    line('M5 18 L27 6 M5 30 L27 18', BLUE, 1.6) + line('M5 24 L27 12', GOLD, 1.4),  # regression channel
    line('M7 5 V27 M14 5 V27 M21 5 V27 M28 5 V27', BLUE, 1.6),                # period lines
    line('M4 5 V27 M8 5 V27 M13 5 V27 M21 5 V27', GOLD, 1.6),                 # Fibonacci periods
    text('A', 22, INK, 25),                                                   # text
    line('M6 8 H26 V24 H6 Z', INK),                                           # box
    line('M4 26 A12 12 0 0 1 28 26', INK),                                    # arc
    line('M4 26 A12 12 0 0 1 28 26 M9 26 A7 7 0 0 1 23 26', GOLD, 1.6),       # Fibonacci arcs
    line('M8 8 L24 24 M24 8 L8 24', RED, 2.6),                                # delete
]


def program_icon():
    # The program's icon (128): a dark red tile with a rising white price
    # line; the desktop's sizes are rendered from it, the About box shows it
    # at 32 x 32.
    write(128, svg(32, 32, '<rect width="32" height="32" rx="5.33" fill="#961414"/>'
                           '<path d="M4.8 24 L12.16 16 L17.6 19.84 L27.2 8" fill="none" stroke="#FFFFFF" '
                           'stroke-width="2.67" stroke-linecap="round" stroke-linejoin="round"/>'))


def draw_tool_images():
    body = ''.join(f'<g transform="translate({16 * i} 0) scale(0.5)">{g}</g>' for i, g in enumerate(DRAW_TOOLS))
    write(140, svg(16 * len(DRAW_TOOLS), 16, body))


def login_animation():
    # The login dialog's animated picture (683): twelve 24 x 24 frames side by
    # side. A price line draws itself from the left over eight frames; then
    # its newest point pulses for four.
    pts = [(3, 19), (7, 14), (11, 16), (15, 9), (19, 11), (22, 5)]
    lengths = [((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5 for (x0, y0), (x1, y1) in zip(pts, pts[1:])]
    total = sum(lengths)
    def partial(t):
        # the points of the line up to t of its length
        out, left = [pts[0]], t * total
        for (x0, y0), (x1, y1), n in zip(pts, pts[1:], lengths):
            if left >= n:
                out.append((x1, y1))
                left -= n
                continue
            f = left / n
            out.append((round(x0 + (x1 - x0) * f, 2), round(y0 + (y1 - y0) * f, 2)))
            break
        return out
    body = ''
    for k in range(12):
        t = min(k / 7, 1.0)
        line_pts = partial(t)
        d = 'M' + ' L'.join(f'{x} {y}' for x, y in line_pts)
        hx, hy = line_pts[-1]
        r = 2.0 if k < 8 else (3.0 if k % 2 == 0 else 2.0)
        frame = ('<path d="M2 21.5 H22" stroke="#C8D2E0" stroke-width="1"/>'
                 f'<path d="{d}" fill="none" stroke="#D08A00" stroke-width="2" stroke-linecap="round" '
                 'stroke-linejoin="round"/>'
                 f'<circle cx="{hx}" cy="{hy}" r="{r}" fill="#2A60B0"/>')
        body += f'<g transform="translate({24 * k} 0)">{frame}</g>'
    write(683, svg(24 * 12, 24, body))


def formula_icons():
    # The formula platform's indicator icons (bitmap 135), a strip of 16 x 16
    # cells: image 6 an indicator in a pane of its own (a curve in a frame),
    # image 7 one drawn over the price chart (a curve over two candles). The
    # platform shows only these two; the cells before them stay empty.
    pane = ('<rect x="1.5" y="2.5" width="13" height="11" rx="1.5" fill="#F4F7FB" stroke="#5A7FA8"/>'
            '<path d="M3 11 L5.5 7.5 L8 9.5 L10.5 5 L13 7" fill="none" stroke="#D08A00" stroke-width="1.4" '
            'stroke-linecap="round" stroke-linejoin="round"/>')
    overlay = ('<path d="M5 3 V14" stroke="#D03030" stroke-width="1"/><rect x="3" y="6" width="4" height="5" fill="#D03030"/>'
               '<path d="M11 2 V12" stroke="#209040" stroke-width="1"/><rect x="9" y="4" width="4" height="5" fill="#209040"/>'
               '<path d="M1.5 12 C5 9 9 9 14.5 4" fill="none" stroke="#2A6FD0" stroke-width="1.5" stroke-linecap="round"/>')
    body = f'<g transform="translate(96 0)">{pane}</g><g transform="translate(112 0)">{overlay}</g>'
    write(135, svg(128, 16, body))


# The small framed buttons of the pages' strips, 19 pixels high, in the three
# states the image buttons show: normal, pressed, hover; a light glyph on them.
BUTTON_STATES = {'normal': ('#3A3A3A', '#7A7A7A'), 'pressed': ('#1E3C64', '#6EA0DC'), 'hover': ('#5A4A2A', '#F69300')}
BUTTON_GLYPH = 'fill="none" stroke="#E6E6E6" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"'


def bar_button(w, glyph, state):
    fill_color, stroke = BUTTON_STATES[state]
    return svg(w, 19, f'<rect x="0.5" y="0.5" width="{w - 1}" height="18" rx="2" fill="{fill_color}" stroke="{stroke}"/>'
               + glyph)


def button_bar_images():
    # The stock page's button bars, 18 x 19 beside the arrows (459/454 and
    # their states, made with the ranking panel's): the indicator bar's add
    # button, a plus (540 normal, 542 pressed, 541 hover), and the quote-
    # information toggle: while the panel shows, an arrow pointing right at a
    # bar (417, 470, 469), while it is hidden, a bar with an arrow pointing
    # left (468, 472, 471).
    w = BUTTON_GLYPH
    glyphs = {
        'add': f'<path d="M9 5 V14 M4.5 9.5 H13.5" {w}/>',
        'hide': f'<path d="M3.5 9.5 H10.5 M7.5 6 L11 9.5 L7.5 13" {w}/><path d="M14 4.5 V14.5" {w}/>',
        'show': f'<path d="M4 4.5 V14.5" {w}/><path d="M14.5 9.5 H7.5 M10.5 6 L7 9.5 L10.5 13" {w}/>',
    }
    for ids, name in (((540, 542, 541), 'add'), ((417, 470, 469), 'hide'), ((468, 472, 471), 'show')):
        for rid, state in zip(ids, ('normal', 'pressed', 'hover')):
            write(rid, bar_button(18, glyphs[name], state))


def level2_rank_images():
    # Level-2 ranking panel: the tab faces of its bottom strip, 72 x 19 (367
    # the current tab, 369 the others; the caption is drawn over them), the
    # strip's arrows, 15 x 19 (left 459 normal, 457 pressed, 458 hover; right
    # 454, 456, 455) and the fold button at its right end, 17 x 19 (fold 640,
    # 637, 635; unfold 641, 638, 636)
    tab = 'M0.5 0 V14.5 Q0.5 18.5 4.5 18.5 H67.5 Q71.5 18.5 71.5 14.5 V0'
    write(367, svg(72, 19, f'<path d="{tab}" fill="#4A3A1A" stroke="#F69300"/>'
                           '<path d="M1 0.5 H71" stroke="#4A3A1A"/>'))
    write(369, svg(72, 19, f'<path d="{tab}" fill="#2A2A2A" stroke="#5A5A5A"/>'))
    glyphs = {
        'left': (15, f'<path d="M9.5 5.5 L5.5 9.5 L9.5 13.5" {BUTTON_GLYPH}/>'),
        'right': (15, f'<path d="M5.5 5.5 L9.5 9.5 L5.5 13.5" {BUTTON_GLYPH}/>'),
        'fold': (17, f'<path d="M4.5 7 L8.5 11 L12.5 7" {BUTTON_GLYPH}/><path d="M4.5 14.5 H12.5" {BUTTON_GLYPH}/>'),
        'unfold': (17, f'<path d="M4.5 12 L8.5 8 L12.5 12" {BUTTON_GLYPH}/><path d="M4.5 4.5 H12.5" {BUTTON_GLYPH}/>'),
    }
    for ids, name in (((459, 457, 458), 'left'), ((454, 456, 455), 'right'), ((640, 637, 635), 'fold'),
                      ((641, 638, 636), 'unfold')):
        w, glyph = glyphs[name]
        for rid, state in zip(ids, ('normal', 'pressed', 'hover')):
            write(rid, bar_button(w, glyph, state))


def news_button(w, h, caption, fill_top, fill_bottom, stroke):
    return svg(w, h, f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
                     f'<stop offset="0" stop-color="{fill_top}"/><stop offset="1" stop-color="{fill_bottom}"/>'
                     f'</linearGradient></defs>'
                     f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="3" fill="url(#g)" stroke="{stroke}"/>'
                     + (f'<text x="{w / 2}" y="{h / 2 + 5}" font-family="WenQuanYi Zen Hei, Noto Sans CJK SC, sans-serif" '
                        f'font-size="13" text-anchor="middle" fill="#FFFFFF">{caption}</text>' if caption else ''))


def news_images():
    # news-column choice: check boxes (ticked 415, empty 416), close box
    # (660 normal, 661 hover), OK (665 normal, 663 pressed, 664 hover) and
    # cancel (668 normal, 666 pressed, 667 hover)
    box = '<rect x="0.5" y="0.5" width="9" height="9" fill="#1E1E1E" stroke="#C0C0C0"/>'
    write(415, svg(10, 10, box + '<path d="M2 5 L4.2 7.5 L8.2 2.5" fill="none" stroke="#F69300" stroke-width="1.6"/>'))
    write(416, svg(10, 10, box))
    # custom news column: option circles (chosen 466, not chosen 467)
    ring = '<circle cx="5" cy="5" r="4.5" fill="#1E1E1E" stroke="#C0C0C0"/>'
    write(466, svg(10, 10, ring + '<circle cx="5" cy="5" r="2.3" fill="#F69300"/>'))
    write(467, svg(10, 10, ring))
    cross = '<path d="M7 5 L15 13 M15 5 L7 13" stroke="#FFFFFF" stroke-width="1.8"/>'
    write(660, svg(22, 18, '<rect width="22" height="18" fill="#7A7A7A"/>' + cross))
    write(661, svg(22, 18, '<rect width="22" height="18" fill="#C83C3C"/>' + cross))
    for normal, pressed, hover, caption in ((665, 663, 664, '确定'), (668, 666, 667, '取消')):
        write(normal, news_button(64, 24, caption, '#5A5A5A', '#3A3A3A', '#9A9A9A'))
        write(pressed, news_button(64, 24, caption, '#3A3A3A', '#2A2A2A', '#F69300'))
        write(hover, news_button(64, 24, caption, '#7A6A4A', '#5A4A2A', '#F69300'))
    # broadcast pane: 20 x 20 size buttons (tabbed 337-339, one-line
    # 412-414), 16 x 20 previous (346-348), next (349-351), choose columns
    # (333-335) and full-screen buttons (396-398, an up arrow: also the
    # previous-stock and previous-item buttons; restore 393-395, a down arrow:
    # also the next ones), the title
    # (341, 87 x 26), the side picture (340, 24 x 80), tabs (352 normal, 353
    # selected, 100 x 23), the tab close box (354) and the row icon (399)
    def small(w, glyph, state):
        fill_color, stroke = {'normal': ('#3A3A3A', '#7A7A7A'), 'pressed': ('#1E3C64', '#6EA0DC'),
                              'hover': ('#5A4A2A', '#F69300')}[state]
        return svg(w, 20, f'<rect x="0.5" y="0.5" width="{w - 1}" height="19" rx="2" fill="{fill_color}" stroke="{stroke}"/>'
                   + glyph)
    white = 'fill="none" stroke="#E6E6E6" stroke-width="1.6"'
    glyphs = {
        'grow': (20, f'<path d="M5 13 L10 7 L15 13" {white}/>'),
        'shrink': (20, f'<path d="M5 7 L10 13 L15 7" {white}/>'),
        'prev': (16, f'<path d="M10 5 L5 10 L10 15" {white}/>'),
        'next': (16, f'<path d="M6 5 L11 10 L6 15" {white}/>'),
        'custom': (16, f'<path d="M4 6 H12 M4 10 H12 M4 14 H9" {white}/>'),
        'full': (16, f'<path d="M3.5 12 L8 7.5 L12.5 12" {white}/><path d="M3.5 4.5 H12.5" {white}/>'),
        'restore': (16, f'<path d="M3.5 8 L8 12.5 L12.5 8" {white}/><path d="M3.5 15.5 H12.5" {white}/>'),
    }
    for ids, name in (((337, 338, 339), 'shrink'), ((412, 413, 414), 'grow'), ((346, 347, 348), 'prev'),
                      ((349, 350, 351), 'next'), ((334, 333, 335), 'custom'), ((396, 398, 397), 'full'),
                      ((393, 395, 394), 'restore')):
        w, glyph = glyphs[name]
        for rid, state in zip(ids, ('normal', 'pressed', 'hover')):
            write(rid, small(w, glyph, state))
    write(341, svg(87, 26, '<rect width="87" height="26" fill="#1E1E1E"/>'
                           '<text x="4" y="18" font-family="WenQuanYi Zen Hei, Noto Sans CJK SC, sans-serif" '
                           'font-size="14" font-weight="bold" fill="#F69300">资讯播报</text>'))
    write(340, svg(24, 80, '<rect width="24" height="80" fill="#F69300"/>'
                           '<text x="12" y="22" font-family="WenQuanYi Zen Hei, Noto Sans CJK SC, sans-serif" '
                           'font-size="13" text-anchor="middle" fill="#FFFFFF">资</text>'
                           '<text x="12" y="44" font-family="WenQuanYi Zen Hei, Noto Sans CJK SC, sans-serif" '
                           'font-size="13" text-anchor="middle" fill="#FFFFFF">讯</text>'))
    write(352, svg(100, 23, '<path d="M0.5 22.5 V4 Q0.5 0.5 4 0.5 H96 Q99.5 0.5 99.5 4 V22.5" fill="#2A2A2A" stroke="#5A5A5A"/>'))
    write(353, svg(100, 23, '<path d="M0.5 22.5 V4 Q0.5 0.5 4 0.5 H96 Q99.5 0.5 99.5 4 V22.5" fill="#4A3A1A" stroke="#F69300"/>'))
    write(354, svg(7, 7, '<path d="M0.5 0.5 L6.5 6.5 M6.5 0.5 L0.5 6.5" stroke="#F0F0F0" stroke-width="1.3"/>'))
    write(399, svg(40, 25, '<circle cx="30" cy="15" r="3" fill="#F69300"/>'))


def news_home_images():
    # news home page: the menu's plus (420), minus (421) and column arrow
    # (422), 11 x 11; the column bar's highlight (423, 85 x 30); the typed
    # keyword's search button (424 normal, 525 pressed, 526 hover, 24 x 24)
    box = '<rect x="0.5" y="0.5" width="10" height="10" fill="#2A2A2A" stroke="#8A8A8A"/>'
    write(420, svg(11, 11, box + '<path d="M3 5.5 H8 M5.5 3 V8" stroke="#F0F0F0" stroke-width="1.4"/>'))
    write(421, svg(11, 11, box + '<path d="M3 5.5 H8" stroke="#F0F0F0" stroke-width="1.4"/>'))
    write(422, svg(11, 11, '<path d="M3 2 L8 5.5 L3 9 Z" fill="#F69300"/>'))
    write(423, svg(85, 30, '<rect x="0.5" y="0.5" width="84" height="29" rx="4" fill="#3A2A10" stroke="#F69300"/>'))
    lens = '<circle cx="10" cy="10" r="5" fill="none" stroke="#E6E6E6" stroke-width="2"/><path d="M14 14 L19 19" stroke="#E6E6E6" stroke-width="2.4"/>'
    for rid, fill_color, stroke in ((424, '#3A3A3A', '#7A7A7A'), (525, '#1E3C64', '#6EA0DC'), (526, '#5A4A2A', '#F69300')):
        write(rid, svg(24, 24, f'<rect x="0.5" y="0.5" width="23" height="23" rx="3" fill="{fill_color}" stroke="{stroke}"/>' + lens))
    # per-stock information block: favourites star (402 normal, 647 pressed,
    # 646 hover, 15 x 24) and the window buttons, 20 x 20: maximise (672,
    # hover 673), restore (669, hover 670), minimise (675, hover 676)
    star = 'M7.5 5 L9.3 9.6 L14 9.9 L10.4 12.9 L11.6 17.6 L7.5 15 L3.4 17.6 L4.6 12.9 L1 9.9 L5.7 9.6 Z'
    for rid, color in ((402, '#8A8A8A'), (647, '#F69300'), (646, '#F0C040')):
        write(rid, svg(15, 24, f'<path d="{star}" fill="{color}"/>'))
    def caption_button(glyph, hover):
        return svg(20, 20, f'<rect width="20" height="20" fill="{"#9A9A9A" if hover else "#7A7A7A"}"/>'
                   + f'<path d="{glyph}" fill="none" stroke="#FFFFFF" stroke-width="1.6"/>')
    for normal, hover, glyph in ((672, 673, 'M5 5 H15 V15 H5 Z'), (669, 670, 'M5 8 H12 V15 H5 Z M8 8 V5 H15 V12 H12'),
                                 (675, 676, 'M5 14 H15')):
        write(normal, caption_button(glyph, False))
        write(hover, caption_button(glyph, True))


if __name__ == '__main__':
    main()
