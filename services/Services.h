#pragma once
// Stand-ins for the outside services the game talks to. Each is an interface named after its
// role with a sandbox implementation; implementations live beside this header.
