#!/usr/bin/python3
"""Draws the installation artwork under install/ with ImageMagick.

Pictures, icons and the click sound are our own, made from simple shapes so
they can be regenerated and changed in one place. Run from anywhere:

    /usr/bin/python3 scripts/make_artwork.py

Needs ImageMagick 6 and fonts-noto-cjk. Icons are drawn four times larger and
scaled down, which gives clean anti-aliased edges at 48 pixels.
"""

import math
import os
import shutil
import struct
import subprocess
import tempfile
import wave

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "install")
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")
FONT = "Noto-Sans-CJK-SC"
FONT_BOLD = "Noto-Sans-CJK-SC-Bold"

# One colour per side-panel group; the tool bar reuses them.
PURCHASE = "#2d6cb5"
SALES = "#22916a"
STOCK = "#d08419"
FINANCE = "#7a56c0"
PAPERS = "#367d95"
FEEDBACK = "#56708a"
EXIT = "#c0473a"

S = 192          # drawing canvas of an icon, scaled to 48 at the end
WHITE = "white"


def run(args):
    # No time stamps in the files, so regenerating changes only what was redrawn.
    *work, target = args
    subprocess.run([CONVERT] + work + ["-strip", "-define", "png:exclude-chunk=date,time", target],
                   check=True)


def out(rel):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


# --- drawing vocabulary for the icons (coordinates on the 192 canvas) -------

def stroke(width, colour=WHITE):
    return ["-fill", "none", "-stroke", colour, "-strokewidth", str(width)]


def fill(colour=WHITE):
    return ["-fill", colour, "-stroke", "none"]


def draw(mvg):
    return ["-draw", "stroke-linecap round stroke-linejoin round " + mvg]


def text(char, x, y, size, colour=WHITE):
    """A character centred on (x, y)."""
    return fill(colour) + ["-font", FONT_BOLD, "-pointsize", str(size), "-gravity", "center",
                           "-annotate", "+%d+%d" % (x - S // 2, y - S // 2), char,
                           "-gravity", "northwest"]


def arrow_down(x, top, bottom, colour=WHITE, width=12, head=26):
    return (stroke(width, colour) + draw("line %d,%d %d,%d" % (x, top, x, bottom - head))
            + fill(colour) + draw("polygon %d,%d %d,%d %d,%d"
                                  % (x - head, bottom - head - 4, x + head, bottom - head - 4, x, bottom)))


def arrow_up(x, top, bottom, colour=WHITE, width=12, head=26):
    return (stroke(width, colour) + draw("line %d,%d %d,%d" % (x, bottom, x, top + head))
            + fill(colour) + draw("polygon %d,%d %d,%d %d,%d"
                                  % (x - head, top + head + 4, x + head, top + head + 4, x, top)))


def arrow_return(colour=WHITE, scale=1.0, dx=0, dy=0, width=12):
    """A U-turn arrow pointing back to the left (goods going back)."""
    def p(x, y):
        return "%d,%d" % (dx + x * scale, dy + y * scale)
    r = 28 * scale
    return (stroke(width, colour)
            + draw("path 'M %s V %d A %d,%d 0 0 0 %s H %d'"
                   % (p(136, 124), dy + 92 * scale, r, r, p(108, 64), dx + 70 * scale))
            + fill(colour) + draw("polygon %s %s %s" % (p(78, 38), p(78, 90), p(42, 64))))


def tray():
    return stroke(12) + draw("polyline 40,104 40,158 152,158 152,104")


def clipboard():
    return (stroke(11) + draw("roundrectangle 50,44 142,160 12,12")
            + fill() + draw("roundrectangle 72,30 120,60 8,8")
            + stroke(10) + draw("line 72,92 120,92") + draw("line 72,116 120,116")
            + draw("line 72,140 102,140"))


def listing():
    ops = []
    for y in (58, 96, 134):
        ops += fill() + draw("circle 50,%d 50,%d" % (y, y + 9))
        ops += stroke(11) + draw("line 78,%d 150,%d" % (y, y))
    return ops


def bars():
    return (stroke(10) + draw("polyline 40,36 40,154 156,154")
            + fill() + draw("rectangle 60,106 84,140") + draw("rectangle 96,78 120,140")
            + draw("rectangle 132,48 156,140"))


def price_tag():
    return (stroke(11) + draw("polygon 100,34 158,34 158,92 86,164 28,106")
            + fill() + draw("circle 134,58 134,67")
            + text("¥", 92, 104, 66))


def shelf():
    return (stroke(10) + draw("rectangle 36,100 92,152") + draw("rectangle 100,100 156,152")
            + draw("rectangle 68,44 124,96")
            + draw("line 64,100 64,116") + draw("line 128,100 128,116") + draw("line 96,44 96,60"))


def warning(colour=WHITE):
    return (stroke(12, colour) + draw("polygon 96,30 166,152 26,152")
            + stroke(16, colour) + draw("line 96,76 96,112")
            + fill(colour) + draw("circle 96,134 96,143"))


def box_and_pencil():
    return (stroke(10) + draw("rectangle 32,72 112,152") + draw("line 32,100 112,100")
            + fill() + draw("polygon 150,34 172,56 110,118 88,96")
            + draw("polygon 86,100 106,120 76,130"))


def coin(x=76):
    return stroke(10) + draw("circle %d,96 %d,138" % (x, x)) + text("¥", x, 96, 58)


def wallet(sign):
    ops = (stroke(10) + draw("roundrectangle 28,56 150,152 14,14")
           + fill() + draw("roundrectangle 116,84 168,124 10,10")
           + stroke(12) + draw("line 54,104 94,104"))
    if sign == "+":
        ops += draw("line 74,84 74,124")
    return ops


def pie():
    return (stroke(10) + draw("circle 88,104 88,158")
            + fill() + draw("path 'M 102,90 L 102,34 A 56,56 0 0 1 158,90 Z'"))


def page():
    return stroke(10) + draw("polygon 46,26 114,26 146,58 146,166 46,166") + draw("polyline 114,26 114,58 146,58")


def badge(glyph_ops, colour):
    """A white disc in the lower right corner carrying a small coloured mark."""
    return fill() + draw("circle 146,146 146,182") + glyph_ops(colour)


def truck():
    return (stroke(10) + draw("rectangle 22,58 108,128")
            + draw("polygon 108,80 142,80 166,106 166,128 108,128")
            + fill(WHITE) + draw("circle 56,140 56,160") + draw("circle 136,140 136,160"))


def calculator():
    ops = stroke(10) + draw("roundrectangle 48,26 144,166 14,14") + fill() + draw("rectangle 66,44 126,74")
    for y in (92, 118, 144):
        for x in (66, 90, 114):
            ops += draw("roundrectangle %d,%d %d,%d 3,3" % (x, y - 8, x + 12, y + 4))
    return ops


def speech():
    return (stroke(10) + draw("roundrectangle 28,38 164,130 24,24")
            + fill() + draw("polygon 56,122 56,166 100,122")
            + draw("circle 62,84 62,94") + draw("circle 96,84 96,94") + draw("circle 130,84 130,94"))


def power():
    return (stroke(14) + draw("path 'M 62,62 A 52,52 0 1 0 130,62'")
            + draw("line 96,30 96,96"))


def icon(rel, colour, ops, size=48):
    run(["-size", "%dx%d" % (S, S), "xc:none"]
        + fill(colour) + ["-draw", "roundrectangle 6,6 186,186 40,40"]
        # a soft light band across the top keeps the flat square from looking dull
        + fill("rgba(255,255,255,0.10)") + ["-draw", "roundrectangle 6,6 186,96 40,40"]
        + ops + ["-resize", "%dx%d" % (size, size), out(rel)])


def document_icon(char, mark):
    """Document-management buttons: a page with the trade's character and a mark for the kind."""
    ops = page() + text(char, 94, 102, 60)
    if mark:
        ops += badge(mark, PAPERS)
    return ops


def small_down(colour):
    return arrow_down(146, 124, 170, colour, width=8, head=14)


def small_up(colour):
    return arrow_up(146, 122, 168, colour, width=8, head=14)


def small_return(colour):
    return arrow_return(colour, scale=0.42, dx=102, dy=114, width=7)


# Side-panel buttons: bt<n> shows bmp/<n>.png.
SIDE_PANEL = {
    1: (PURCHASE, clipboard()),                          # 采购订单
    2: (PURCHASE, tray() + arrow_down(96, 26, 136)),     # 采购入库
    10: (PURCHASE, tray() + arrow_return()),             # 采购退货
    3: (PURCHASE, listing()),                            # 采购明细
    4: (PURCHASE, bars()),                               # 采购统计
    5: (PURCHASE, price_tag()),                          # 商品调价
    6: (SALES, clipboard()),                             # 销售订单
    7: (SALES, tray() + arrow_up(96, 26, 136)),          # 销售出库
    12: (SALES, tray() + arrow_return()),                # 销售退货
    8: (SALES, listing()),                               # 销售明细
    9: (SALES, bars()),                                  # 销售统计
    14: (STOCK, shelf()),                                # 库存明细
    15: (STOCK, warning()),                              # 库存预警
    16: (STOCK, box_and_pencil()),                       # 库存编辑
    23: (FINANCE, coin() + arrow_down(150, 56, 140)),     # 销售收款
    24: (FINANCE, coin() + arrow_up(150, 52, 136)),       # 采购付款
    25: (FINANCE, wallet("+")),                          # 其他收入
    26: (FINANCE, wallet("-")),                          # 其他支出
    27: (FINANCE, pie()),                                # 财务汇总
    18: (PAPERS, document_icon("购", None)),             # 采购订单
    19: (PAPERS, document_icon("购", small_down)),       # 采购单
    20: (PAPERS, document_icon("销", None)),             # 销售订单
    21: (PAPERS, document_icon("销", small_up)),         # 销售单
    22: (PAPERS, document_icon("购", small_return)),     # 采购退货
    17: (PAPERS, document_icon("销", small_return)),     # 销售退货
    11: (PAPERS, truck()),                               # 配送单
    13: (PAPERS, truck() + fill() + draw("circle 150,44 150,76") + text("自", 150, 44, 40, PAPERS)),  # 自定义配送
}

# Large tool-bar buttons: BitBtn<k> shows tb/BitBtn<k>.png; a command that
# also sits in the side panel keeps its side-panel picture.
TOOL_BAR = {
    7: SIDE_PANEL[2],                                    # 采购入库
    6: SIDE_PANEL[7],                                    # 销售出库
    5: SIDE_PANEL[14],                                   # 库存明细
    4: SIDE_PANEL[1],                                    # 采购订单
    3: SIDE_PANEL[6],                                    # 销售订单
    2: (EXIT, warning()),                                # 显示预警
    1: (FINANCE, calculator()),                          # 成本核算
    9: (FEEDBACK, speech()),                             # 意见箱
    8: (EXIT, power()),                                  # 退出系统
}


def emblem(cx, cy, r, colour=WHITE):
    """The product mark: a boat under misty mountains (岚舟), inside a circle of radius r."""
    k = r / 60.0

    def p(x, y):
        return "%d,%d" % (cx + x * k, cy + y * k)
    return (fill(colour) + draw("polygon %s %s %s %s %s %s"
                                % (p(-44, 10), p(-16, -32), p(0, -10), p(14, -26), p(44, 10), p(-44, 10)))
            + fill("rgba(255,255,255,0.55)" if colour == WHITE else colour)
            + draw("polygon %s %s %s" % (p(-16, -32), p(-6, -17), p(-26, -17)))
            + fill(colour) + draw("polygon %s %s %s %s" % (p(-40, 20), p(40, 20), p(28, 36), p(-28, 36)))
            + stroke(max(2, int(4 * k)), colour) + draw("line %s %s" % (p(-30, 46), p(30, 46))))


def app_icon(rel, background_ops):
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "icon.png")
        run(["-size", "256x256", "xc:none"] + background_ops + [big])
        run([big, "-define", "icon:auto-resize=256,128,64,48,32,24,16", out(rel)])


def make_icons():
    for n, (colour, ops) in SIDE_PANEL.items():
        icon("bmp/%d.png" % n, colour, ops)
    for k, (colour, ops) in TOOL_BAR.items():
        icon("tb/BitBtn%d.png" % k, colour, ops)
    rounded = ["-draw", "roundrectangle 8,8 248,248 52,52"]
    app_icon("ico/admin.ico", fill("#1f4e7a") + rounded + emblem(128, 122, 92))
    # Login: a person with a small lock
    app_icon("ico/dl.ico", fill(PAPERS) + rounded
             + fill() + draw("circle 112,92 112,134") + draw("path 'M 40,214 A 72,72 0 0 1 184,214 Z'")
             + fill() + draw("roundrectangle 150,140 222,206 10,10")
             + stroke(12) + draw("path 'M 164,142 V 128 A 22,22 0 0 1 208,128 V 142'")
             + fill(PAPERS) + draw("circle 186,168 186,176") + draw("rectangle 183,170 189,190"))


def make_splash():
    w, h = 787, 492
    ops = ["-size", "%dx%d" % (w, h), "-define", "gradient:angle=135", "gradient:#143049-#3f7fae"]
    # distant hills and large soft circles
    ops += fill("rgba(255,255,255,0.05)") + draw("circle 660,70 660,330") + draw("circle 720,420 720,560")
    ops += fill("rgba(255,255,255,0.06)") + draw("polygon 0,492 0,380 140,330 280,390 420,320 560,380 700,330 787,360 787,492")
    ops += fill("rgba(255,255,255,0.08)") + draw("polygon 0,492 0,430 180,400 360,440 540,405 787,440 787,492")
    ops += fill("rgba(255,255,255,0.12)") + draw("circle 150,200 150,272")
    ops += emblem(150, 200, 56)
    ops += fill(WHITE) + ["-font", FONT_BOLD, "-pointsize", "44", "-annotate", "+246+214", "岚舟进销存管理软件"]
    ops += fill("rgba(255,255,255,0.80)") + ["-font", FONT, "-pointsize", "19",
                                             "-annotate", "+248+254", "采购  ·  销售  ·  库存  ·  财务   一体化管理"]
    ops += fill("rgba(255,255,255,0.18)") + draw("roundrectangle 248,278 338,306 14,14")
    ops += fill(WHITE) + ["-font", FONT, "-pointsize", "16", "-annotate", "+262+298", "版本 2.1"]
    ops += fill("rgba(255,255,255,0.65)") + ["-font", FONT, "-pointsize", "14",
                                             "-annotate", "+600+470", "正在启动，请稍候……"]
    run(ops + ["-quality", "92", out("image/zelk.jpg")])


def make_background():
    w, h = 1600, 1000
    ops = ["-size", "%dx%d" % (w, h), "-define", "gradient:angle=160", "gradient:#f3f6fa-#d9e3ee"]
    ops += fill("rgba(255,255,255,0.35)") + draw("circle 1300,180 1300,620") + draw("circle 200,900 200,1180")
    ops += fill("rgba(60,100,140,0.05)") + draw("polygon 0,1000 0,860 300,800 620,870 940,790 1260,860 1600,800 1600,1000")
    ops += fill("rgba(60,100,140,0.07)") + draw("polygon 0,1000 0,930 400,890 800,940 1200,900 1600,940 1600,1000")
    ops += emblem(1210, 720, 60, "rgba(40,80,120,0.10)")
    ops += fill("rgba(40,80,120,0.12)") + ["-font", FONT_BOLD, "-pointsize", "54",
                                           "-annotate", "+1290+742", "岚舟进销存"]
    run(ops + ["-quality", "90", out("image/WCM.JPG")])


def make_skin_arrows():
    """The drop-down arrows of the skin, 10 by 6 pixels."""
    for name, colour in (("arrow-down", "#4a5d70"), ("arrow-down-disabled", "#a9b4bf")):
        run(["-size", "40x24", "xc:none"] + fill(colour) + ["-draw", "polygon 2,2 38,2 20,22",
                                                             "-resize", "10x6", out("skins/%s.png" % name)])


def make_sound():
    """A 60 ms soft click: a quickly damped 1.6 kHz tone with a short attack."""
    rate = 22050
    frames = bytearray()
    for i in range(int(rate * 0.06)):
        t = i / rate
        attack = min(1.0, t / 0.002)
        value = 0.35 * attack * math.exp(-t * 90) * math.sin(2 * math.pi * 1600 * t)
        frames += struct.pack("<h", int(value * 32767))
    with wave.open(out("sound/snd.wav"), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(bytes(frames))


if __name__ == "__main__":
    make_icons()
    make_splash()
    make_background()
    make_skin_arrows()
    make_sound()
