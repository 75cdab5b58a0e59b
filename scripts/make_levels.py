#!/usr/bin/env python3
"""Writes assets/templates/levels.json: the twelve levels and their manager.

Each level is laid out here beat by beat (a beat is a short stretch of track holding one
idea: a drink lane, a cash row, a gate of boxes, a patrol ...), so the levels stay easy to
read and retune. Run it after changing a beat; the output is stable (no randomness). With a path argument it
writes there instead, which is how the tests check the shipped file is up to date.
"""
import json
import os
import sys

LANES = (-2.4, 0.0, 2.4)
EDGE = 3.5  # the steering slider's range
WORLD_ROAD_END = 300.0  # the shared world's road and grass end about here


def obj(name, position=None, **keys):
    o = {"name": name}
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    o.update(keys)
    return o


def copy(template, name, x, z, **keys):
    o = {"template": template, "name": name, "position": [round(x, 3), 0, round(z, 3)]}
    o.update(keys)
    return o


def box_visual(name, pos, scale, color, mesh="box"):
    # Roadside scenery casts no ground shadow: on a software rasteriser each shadow costs
    # a draw through the stencil, and the course's own objects are what the eye follows.
    return obj(name, pos, scale=scale,
               components=[{"type": "MeshRenderer", "mesh": mesh, "color": color,
                            "castShadows": False}])


class Builder:
    def __init__(self, index):
        self.index = index
        self.items = []
        self.count = {}

    def name(self, base):
        n = self.count.get(base, 0)
        self.count[base] = n + 1
        return f"{base}{n}"

    def put(self, template, x, z, **keys):
        self.items.append(copy(template, self.name(template.capitalize()), x, z, **keys))

    # Beats -----------------------------------------------------------------------------
    def drinks(self, z, lane, n=3, gap=3.0):
        for i in range(n):
            self.put("drink", LANES[lane], z + i * gap)

    def pack(self, z, lane):
        self.put("drinkpack", LANES[lane], z)

    def cash(self, z, lane, n=6, gap=1.6):
        for i in range(n):
            self.put("cash", LANES[lane], z + i * gap)

    def cash_arc(self, z, lanes=(0, 1, 2, 1, 0), gap=2.0):
        for i, lane in enumerate(lanes):
            self.put("cash", LANES[lane], z + i * gap)

    def boxes(self, z, lanes):
        for lane in lanes:
            self.put("box", LANES[lane], z)

    def fence(self, z, lane):
        # A fence is wider than a lane: one beside another at the same spot moves out until
        # the two just touch, rather than standing in it.
        x = LANES[lane]
        for other in self.items:
            ox, _, oz = other["position"]
            if other.get("template") == "fence" and oz == round(z, 3) and abs(ox - x) < FENCE_WIDTH:
                x = ox + FENCE_WIDTH if x > ox else ox - FENCE_WIDTH
        self.put_fence(x, z)

    def put_fence(self, x, z):
        # Fences hit harder as the levels go on; the template's cost stays the first levels'.
        cost = fence_cost(self.index)
        keys = {} if cost == FENCE_COST else {
            "components": [{"type": "Fencedetection", "_hurdlePower": cost}]}
        self.put("fence", x, z, **keys)

    def barrier(self, z, lane):
        self.put("barrier", LANES[lane], z)

    def props(self, z, xs):
        for i, x in enumerate(xs):
            self.put("prop", x, z + (i % 2) * 0.8)

    def enemy(self, z, lane):
        self.put("enemy", LANES[lane], z, rotation=[0, 180, 0])

    def patrol(self, z, speed=2.0, stay=0.6, start=0.0, half=3.2):
        # The enemy faces the bull, so its own right is the world's -x.
        self.put("enemy", start, z, rotation=[0, 180, 0],
                 components=[{"type": "Enemy", "Moving_Ai": True, "_movespeed": speed,
                              "_staytime": stay}])
        for side, x in (("L", -half), ("R", half)):
            self.items.append(obj(self.name("Turn" + side), [x, 0.9, z], tag="leftright",
                                  components=[{"type": "BoxCollider", "isTrigger": True,
                                               "size": [0.2, 2, 2]}]))

    def fence_wall(self, z, xs=(-3.0, 0.0, 3.0)):
        for x in xs:
            self.put_fence(x, z)

    def box_wall(self, z, open_lane=None):
        for i, x in enumerate((-3.2, -1.6, 0.0, 1.6, 3.2)):
            if open_lane is not None and abs(x - LANES[open_lane]) < 0.9:
                continue
            self.put("box", x, z)


# The curve: each level a little longer, with its beats closer together, harder fences and
# a stronger fighter at its end. Level n (from 1) ends at its finish z.
FENCE_COST = 5
FENCE_WIDTH = 3.0  # the fence template's collider


def finish_of(i):
    return 150 + i * 14


def fence_cost(i):
    return FENCE_COST + i // 3


# A fight lasts while the bull's fighting power drains (about 5 s); the bull wins if its
# power then covers what is left of the fighter's. A bull at full power beats these with
# about 3.5 taps a second on level 2, 4.5 in the middle and 5.5 on the last four levels.
FIGHTER_MANPOWER = [185, 185, 190, 195, 200, 210, 215, 225, 238, 222, 232, 240]


def fighter_manpower(i):
    return FIGHTER_MANPOWER[i]


def ground(length):
    # Its top sits a little under the road, so boxes standing on the road touch nothing
    # until they are knocked; loose pieces then land on it.
    far = length + 130.0
    return obj("Ground", [0, -0.6, far / 2 - 20], components=[
        {"type": "BoxCollider", "size": [40, 1, far + 40], "isTrigger": False}])


def scenery(length):
    """Track, grass and trees past the shared world's end, shared by every level."""
    far = length + 130.0
    out = []
    if far > WORLD_ROAD_END:
        start = WORLD_ROAD_END - 2
        span = far - start
        mid = start + span / 2
        road = [0.98, 0.82, 0.56, 1]
        out += [
            box_visual("Road", [0, -0.05, mid], [8.6, 0.1, span], road),
            box_visual("EdgeL", [-4.4, 0.0, mid], [0.3, 0.16, span], [1, 1, 1, 1]),
            box_visual("EdgeR", [4.4, 0.0, mid], [0.3, 0.16, span], [1, 1, 1, 1]),
            box_visual("RailL", [-4.75, 0.35, mid], [0.18, 0.18, span], [0.95, 0.35, 0.35, 1]),
            box_visual("RailR", [4.75, 0.35, mid], [0.18, 0.18, span], [0.95, 0.35, 0.35, 1]),
            obj("Grass", [0, -0.11, mid + 60], scale=[500, 1, span + 240], components=[
                {"type": "MeshRenderer", "mesh": "plane", "color": [0.45, 0.8, 0.36, 1],
                 "castShadows": False}]),
        ]
        trees = []
        z = start + 6
        k = 0
        while z < far + 60:
            for side in (-1, 1):
                x = side * (9.0 + (k * 37 % 50) / 10.0)
                s = 0.9 + (k * 13 % 7) / 10.0
                trees.append(obj(f"Tree{len(trees)}", [x, 0, z + (k * 7 % 5)], scale=[s, s, s],
                                 children=[
                                     box_visual("Trunk", [0, 0.5, 0], [0.35, 0.5, 0.35],
                                                [0.55, 0.36, 0.2, 1], "cylinder"),
                                     box_visual("Crown", [0, 2.1, 0], [1.9, 2.6, 1.9],
                                                [0.2, 0.62, 0.3, 1], "cone")]))
                k += 1
            z += 15.0
        out.append(obj("Trees", children=trees))
        stripes = [box_visual(f"Stripe{i}", [0, 0.01, start + 4 + i * 8], [0.22, 0.02, 2.6],
                              [1, 1, 1, 1]) for i in range(int(span / 8))]
        out.append(obj("Stripes", children=stripes))
    return out


def backstop(b, finish):
    # Past the barrier finish's last row: fence walls that no bull gets through, so the
    # dash always ends.
    for r in range(5):
        b.fence_wall(finish + 78 + r * 2.5)


# The twelve levels. Each entry: (finish z, fight in its entry, beats as (z, method, args)).
def level_beats(i):
    b = Builder(i)
    L = LEVELS[i]
    # The beats were laid out for the level's first length: they close up with the new one.
    k = finish_of(i) / L["finish"]
    for z, method, args in L["beats"]:
        getattr(b, method)(round(15 + (z - 15) * k, 2), *args)
    return b


LEVELS = [
    # 1: learn to steer: drinks, cash and a first box.
    {"finish": 150, "fight": False, "beats": [
        (15, "drinks", (1, 3)), (30, "cash", (0,)), (42, "boxes", ((1,),)),
        (50, "drinks", (2, 3)), (68, "cash", (1,)), (80, "props", ((-2.6, 2.6),)),
        (90, "barrier", (1,)), (100, "drinks", (0, 2)), (112, "cash_arc", ()),
        (118, "boxes", ((0, 2),))]},
    # 2: fences and the first standing enemy.
    {"finish": 190, "fight": True, "beats": [
        (15, "drinks", (0, 3)), (28, "fence", (1,)), (36, "cash", (2,)), (50, "pack", (1,)),
        (62, "enemy", (0,)), (62, "drinks", (2, 2)), (78, "cash_arc", ()),
        (92, "boxes", ((1, 2),)), (92, "drinks", (0, 2)), (108, "props", ((0, 2.5, -2.5),)),
        (120, "cash", (1,)), (135, "fence", (0,)), (135, "drinks", (1, 3)),
        (150, "barrier", (2,)), (158, "cash", (0,))]},
    # 3: the first wall, with a pack to pay for it.
    {"finish": 230, "fight": True, "beats": [
        (15, "cash", (1,)), (28, "drinks", (2, 3)), (40, "boxes", ((0, 1),)),
        (52, "pack", (0,)), (66, "fence_wall", ()), (78, "cash_arc", ((2, 1, 0, 1, 2),)),
        (92, "enemy", (1,)), (92, "drinks", (0, 2)), (106, "barrier", (0,)),
        (106, "cash", (2,)), (122, "boxes", ((0, 2),)), (130, "drinks", (1, 3)),
        (146, "enemy", (2,)), (152, "cash", (0,)), (168, "pack", (2,)),
        (180, "fence", (1,)), (190, "props", ((-2.4, 0, 2.4),)), (198, "cash", (1,))]},
    # 4: a patrol crosses the road.
    {"finish": 280, "fight": False, "beats": [
        (15, "drinks", (1, 3)), (30, "patrol", (1.8,)), (42, "cash", (0,)),
        (55, "boxes", ((1, 2),)), (55, "drinks", (0, 2)), (72, "fence", (0,)),
        (72, "pack", (2,)), (88, "cash_arc", ()), (100, "enemy", (1,)),
        (110, "box_wall", (2,)), (124, "drinks", (0, 3)), (138, "patrol", (2.2,)),
        (150, "cash", (2,)), (164, "barrier", (1,)), (172, "boxes", ((0, 2),)),
        (184, "drinks", (1, 3)), (200, "fence_wall", ()), (212, "cash", (1,)),
        (226, "enemy", (0,)), (226, "pack", (1,)), (240, "props", ((-2.5, 2.5),)),
        (248, "cash_arc", ((2, 1, 0, 1, 2),))]},
    # 5: enemies in pairs.
    {"finish": 320, "fight": False, "beats": [
        (15, "cash", (1,)), (26, "drinks", (0, 3)), (40, "enemy", (1,)), (40, "enemy", (2,)),
        (52, "pack", (1,)), (64, "boxes", ((0, 1),)), (64, "drinks", (2, 2)),
        (80, "patrol", (2.0,)), (92, "cash_arc", ()), (106, "fence", (1,)),
        (106, "fence", (2,)), (106, "drinks", (0, 2)), (122, "enemy", (0,)),
        (122, "pack", (2,)), (138, "box_wall", (1,)), (150, "cash", (0,)),
        (164, "patrol", (2.4,)), (176, "drinks", (1, 3)), (190, "fence_wall", ()),
        (204, "cash_arc", ((2, 1, 0, 1, 2),)), (218, "enemy", (1,)), (218, "drinks", (0, 2)),
        (234, "boxes", ((1, 2),)), (246, "pack", (0,)), (260, "barrier", (1,)),
        (268, "props", ((-2.4, 2.4),)), (280, "cash", (2,))]},
    # 6: fences close the middle.
    {"finish": 370, "fight": True, "beats": [
        (15, "drinks", (2, 3)), (30, "fence", (1,)), (30, "cash", (0,)), (46, "pack", (1,)),
        (58, "enemy", (1,)), (58, "enemy", (0,)), (72, "drinks", (2, 3)),
        (86, "fence_wall", ()), (98, "cash_arc", ()), (112, "patrol", (2.6,)),
        (126, "boxes", ((0, 1),)), (126, "pack", (2,)), (142, "fence", (1,)),
        (142, "drinks", (0, 3)), (158, "enemy", (0,)), (158, "cash", (1,)),
        (174, "box_wall", (0,)), (188, "drinks", (1, 3)), (202, "patrol", (2.8,)),
        (216, "cash", (2,)), (230, "fence", (0,)), (230, "fence", (1,)), (230, "drinks", (2, 2)),
        (246, "enemy", (2,)), (246, "pack", (0,)), (262, "fence_wall", ()),
        (276, "cash_arc", ((2, 1, 0, 1, 2),)), (290, "boxes", ((1, 2),)),
        (298, "drinks", (0, 3)), (314, "barrier", (1,)), (322, "props", ((-2.4, 0, 2.4),)),
        (332, "cash", (1,))]},
]


def more_levels():
    """Levels 7 to 12 repeat the ideas above with less room between them."""
    cycle = [
        ("drinks", 1), ("enemy", 0), ("pack", 2), ("fence_wall", None), ("cash_arc", None),
        ("patrol", None), ("boxes", (0, 1)), ("drinks", 2), ("enemy", 1), ("cash", 0),
        ("box_wall", 2), ("fence", 1), ("drinks", 0), ("patrol", None), ("pack", 1),
        ("enemy", 2), ("cash", 1), ("fence_wall", None), ("boxes", (1, 2)), ("drinks", 0),
        ("barrier", 1), ("cash", 2), ("enemy", 0), ("props", None),
    ]
    out = []
    for n in range(7, 13):
        finish = finish_of(n - 1)
        step = 9.0 - (n - 7) * 0.3
        # Every level opens with a drink lane ahead of the bull: a wall comes early.
        beats = [(15.0, "drinks", (1, 3))]
        z = 15.0 + step
        k = (n * 5) % len(cycle)
        while z < finish - 40:
            method, arg = cycle[k % len(cycle)]
            k += 1
            if method in ("drinks", "cash", "pack", "enemy", "fence", "barrier"):
                args = (arg,)
            elif method == "boxes":
                args = (arg,)
            elif method == "patrol":
                args = (2.0 + (n - 7) * 0.3,)
            elif method == "box_wall":
                args = (arg,)
            elif method == "props":
                args = ((-2.4, 0.0, 2.4),)
            elif method == "cash_arc":
                args = ()
            else:
                args = ()
            beats.append((z, method, args))
            # A hazard in one lane is paired with something to take in another.
            if method in ("enemy", "fence"):
                beats.append((z, "drinks", ((arg + 1) % 3, 2)))
            z += step
        out.append({"finish": finish, "fight": (n % 4) == 3, "beats": beats})
    return out


LEVELS += more_levels()
# Even-numbered levels always end in a fight. Of the odd ones, 1 and 5 end at the barrier
# and the rest in a fight, so the last four levels all ask for quick taps.
for n, level in enumerate(LEVELS, start=1):
    if n % 2 == 1:
        level["fight"] = n not in (1, 5)


def build():
    children = []
    entries = []
    for i, level in enumerate(LEVELS):
        b = level_beats(i)
        finish = float(finish_of(i))
        backstop(b, finish)
        name = f"Level{i + 1}"
        children.append(obj(name, active=False, children=[
            ground(finish + 100),
            obj("Course", children=b.items),
            obj("FinishPoint", [0, 0, finish]),
        ]))
        entries.append({"end_onfight": level["fight"], "levelObj": f"Levels/{name}",
                        "finishpoint": f"Levels/{name}/FinishPoint",
                        "fighter_manpower": fighter_manpower(i)})
    longest = max(finish_of(i) for i in range(len(LEVELS))) + 100.0
    children.append(obj("Scenery", children=scenery(longest)))
    return {"name": "Levels", "children": children, "components": [{
        "type": "LevelManager", "testing": False, "loadlvl": 0,
        "barrier_finish": "barrier_finish", "onfight_finish": "onfight_finish",
        "levels": entries}]}


if __name__ == "__main__":
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "templates",
                                                             "levels.json")
    with open(out, "w") as f:
        json.dump(build(), f, indent=1, separators=(",", ":"))
        f.write("\n")
